/*
 * Turns the outcome of a button press, a bake or a load into a console line, without calling the
 * host. Each builder fills the pieces in reading order and states their count by hand; callers
 * such as BakeTag hand the result to PrintConsoleText. The count must match the pieces written,
 * because slots left over are zeroed and would read as the number 0. Blanks between words and
 * numbers belong to the literals.
 */
#include "source/console_text.h"

#include "host/abi/ids.h"

namespace {

// Keeps the pointer without copying, so the characters must outlive the ConsoleText; a null
// pointer would turn the piece into a number.
ConsoleText::Piece Text(const char* text) {
  return {text, 0};
}

// The null text marks the piece as a number, so 0 is still a number.
ConsoleText::Piece Number(int64_t number) {
  return {nullptr, number};
}

// The noun after a count, with its leading blank.
ConsoleText::Piece Frames(int64_t count) {
  // Minus one is singular too: an offset of -1 gives "delayed by -1 frame".
  return Text(count == 1 || count == -1 ? " frame" : " frames");
}

// Names the visibilities of the tracks removed: both only when there are at
// least two tracks.
const char* RemovedTracks(int64_t editor_tracks, int64_t render_tracks) {
  if (editor_tracks > 0 && render_tracks > 0) return " editor and render visibility tracks";
  // From here at most one count is above zero, so a sum of 1 means a single track of that
  // visibility.
  const bool one = editor_tracks + render_tracks == 1;
  if (editor_tracks > 0) return one ? " editor visibility track" : " editor visibility tracks";
  return one ? " render visibility track" : " render visibility tracks";
}

}  // namespace

ConsoleText FrameAlreadyDefined(int64_t frame) {
  return {{Text("Given frame already defined "), Number(frame)}, 2};
}

ConsoleText NoMemoryForFrame(int64_t frame) {
  return {{Text("Not enough memory to add frame "), Number(frame), Text("; nothing was added")}, 3};
}

ConsoleText CurrentFrameUnreadable() {
  return {{Text("Cannot read the current frame; nothing was added")}, 1};
}

ConsoleText PatternNeedsOrder() {
  return {{Text("Pattern needs From <= To and Every >= 1")}, 1};
}

// The limit is spelled out in the literal, so it must change together with kMostPatternFrames in
// frame_buttons.cpp, which decides when this line is printed.
ConsoleText PatternTooLarge(int64_t frames) {
  return {{Text("Pattern would add "), Number(frames), Frames(frames),
           Text("; at most 100000 can be added at once")},
          4};
}

ConsoleText RandomPatternTooLarge() {
  return {{Text("Pattern would add more than 100000 frames; at most 100000 can be added at once")}, 1};
}

ConsoleText NoMemoryForPattern(int64_t frames) {
  return {{Text("Not enough memory to add "), Number(frames), Frames(frames), Text("; nothing was added")},
          4};
}

// A pattern of 10 frames with 3 listed before arrives as 7 and 3: "Added 7 frames, 3 already
// defined". With none listed before, the second part is dropped.
ConsoleText FramesAdded(int64_t added, int64_t already_listed) {
  if (already_listed > 0) {
    return {{Text("Added "), Number(added), Frames(added), Text(", "), Number(already_listed),
             Text(" already defined")},
            6};
  }
  return {{Text("Added "), Number(added), Frames(added)}, 3};
}

ConsoleText ShiftOutOfRange(int32_t offset, int64_t frame) {
  return {{Text("Shift by "), Number(offset), Text(" would take frame "), Number(frame),
           Text(" out of the frame range")},
          5};
}

ConsoleText FramesShifted(int64_t frames, int32_t offset) {
  return {{Text("Shifted "), Number(frames), Frames(frames), Text(" by "), Number(offset)}, 5};
}

ConsoleText NothingToShiftInAnEmptyList() {
  return {{Text("Nothing to shift: the frame list is empty")}, 1};
}

ConsoleText NothingToShiftByZero() {
  return {{Text("Nothing to shift: Shift by is 0")}, 1};
}

ConsoleText NoFrameAtPosition(int32_t position) {
  return {{Text("No frame at position "), Number(position), Text("; nothing was removed")}, 3};
}

ConsoleText FramesRemoved(int64_t frames) {
  return {{Text("Removed "), Number(frames), Frames(frames)}, 3};
}

ConsoleText UnknownButton() {
  return {{Text("Kestrove could not tell which button was pressed")}, 1};
}

ConsoleText BakeStarted() {
  return {{Text("ConvertToKeyframes.")}, 1};
}

// Any parameter other than the editor one is reported as render. The reason must not be null, and
// is kept by pointer.
ConsoleText BakeLeftVisibilityUnchanged(int32_t parameter, const char* reason) {
  return {{Text(parameter == HOST_OBJECT_SHOW_IN_EDITOR ? "Bake left the editor visibility unchanged: "
                                                        : "Bake left the render visibility unchanged: "),
           Text(reason)},
          2};
}

ConsoleText BakeWithoutObject() {
  return {{Text("Bake left both visibilities unchanged: the tag is on no object")}, 1};
}

ConsoleText BakeCouldNotReadObjectLists() {
  return {{Text("Bake left the listed and opposite objects unchanged: the host could not read their lists")},
          1};
}

ConsoleText BakeHadNoMemoryForObjectLists() {
  return {
      {Text("Bake left the listed and opposite objects unchanged: the host gave no memory for their lists")},
      1};
}

ConsoleText BakeDelayLeavesFrameRange(int64_t place, int64_t offset) {
  return {{Text("Bake left listed object "), Number(place), Text(" unchanged: delayed by "), Number(offset),
           Frames(offset), Text(", its keys would leave the frame range")},
          6};
}

ConsoleText BakeRemovedTracksOfEmptyList(int64_t editor_tracks, int64_t render_tracks, int64_t objects) {
  // Zero tracks must be caught here, since RemovedTracks would name render tracks for two zero
  // counts.
  if (editor_tracks + render_tracks == 0)
    return {{Text("Bake removed no visibility track: the frame list is empty")}, 1};
  // Two editor tracks and one render track on two objects give "Bake removed 3 editor and render
  // visibility tracks from 2 objects".
  return {{Text("Bake removed "), Number(editor_tracks + render_tracks),
           Text(RemovedTracks(editor_tracks, render_tracks)), Text(" from "), Number(objects),
           Text(objects == 1 ? " object: the frame list is empty" : " objects: the frame list is empty")},
          6};
}

ConsoleText UnknownFrameDataVersion(int32_t version, int32_t readable_version) {
  return {{Text("Kestrove cannot read frame data of version "), Number(version), Text("; it reads version "),
           Number(readable_version)},
          4};
}
