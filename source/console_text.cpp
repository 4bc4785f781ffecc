#include "source/console_text.h"

#include "host/abi/ids.h"

namespace {

ConsoleText::Piece Text(const char* text) {
  return {text, 0};
}

ConsoleText::Piece Number(int64_t number) {
  return {nullptr, number};
}

}  // namespace

ConsoleText FrameAlreadyDefined(int64_t frame) {
  return {{Text("Given frame already defined "), Number(frame)}, 2};
}

ConsoleText NoMemoryForFrame(int64_t frame) {
  return {{Text("Not enough memory to add frame "), Number(frame), Text("; nothing was added")}, 3};
}

ConsoleText PatternNeedsOrder() {
  return {{Text("Pattern needs From <= To and Every >= 1")}, 1};
}

ConsoleText PatternTooLarge(int64_t frames) {
  return {{Text("Pattern would add "), Number(frames), Text(" frames; at most 100000 can be added at once")},
          3};
}

ConsoleText NoMemoryForPattern(int64_t frames) {
  return {{Text("Not enough memory to add "), Number(frames), Text(" frames; nothing was added")}, 3};
}

// The forms stay as written for a single frame too.
ConsoleText FramesAdded(int64_t added, int64_t already_listed) {
  if (already_listed > 0) {
    return {{Text("Added "), Number(added), Text(" frames"), Text(", "), Number(already_listed),
             Text(" already defined")},
            6};
  }
  return {{Text("Added "), Number(added), Text(" frames")}, 3};
}

ConsoleText ShiftOutOfRange(int32_t offset, int64_t frame) {
  return {{Text("Shift by "), Number(offset), Text(" would take frame "), Number(frame),
           Text(" out of the frame range")},
          5};
}

ConsoleText UnknownButton() {
  return {{Text("Kestrove could not tell which button was pressed")}, 1};
}

ConsoleText BakeStarted() {
  return {{Text("ConvertToKeyframes.")}, 1};
}

ConsoleText BakeLeftVisibilityUnchanged(int32_t parameter, const char* reason) {
  return {{Text(parameter == HOST_OBJECT_SHOW_IN_EDITOR ? "Bake left the editor visibility unchanged: "
                                                        : "Bake left the render visibility unchanged: "),
           Text(reason)},
          2};
}

ConsoleText BakeWithoutObject() {
  return {{Text("Bake left both visibilities unchanged: the tag is on no object")}, 1};
}

ConsoleText BakeCouldNotReadObjectsList() {
  return {{Text("Bake left the included objects unchanged: the host could not read the include list")}, 1};
}

ConsoleText BakeHadNoMemoryForObjectsList() {
  return {{Text("Bake left the included objects unchanged: the host gave no memory for the include list")},
          1};
}

ConsoleText BakeDelayLeavesFrameRange(int64_t place, int64_t offset) {
  return {{Text("Bake left listed object "), Number(place), Text(" unchanged: delayed by "), Number(offset),
           Text(" frames, its keys would leave the frame range")},
          5};
}

ConsoleText UnknownFrameDataVersion(int32_t version, int32_t readable_version) {
  return {{Text("Kestrove cannot read frame data of version "), Number(version), Text("; it reads version "),
           Number(readable_version)},
          4};
}
