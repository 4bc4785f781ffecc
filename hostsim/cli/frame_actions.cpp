// The tag's list by frame: what it lists, and a frame taken out as a user
// takes it out, by picking its entry in the drop-down.
#include <algorithm>

#include "hostsim/cli/action_handlers.h"
#include "hostsim/cli/frame_entries.h"

namespace kestrove_cli {

namespace {

// A list this short is named whole in an error; a longer one by the frames
// nearest the one asked for.
constexpr size_t kMostFramesNamed = 10;

std::string FramesText(const std::vector<int32_t>& frames) {
  std::string text;
  for (size_t index = 0; index < frames.size(); ++index) {
    if (index > 0) text += index + 1 == frames.size() ? " and " : ", ";
    text += std::to_string(frames[index]);
  }
  return text;
}

ActionError UnlistedFrame(const std::string& tag, const std::vector<ListedFrame>& listed, int32_t frame) {
  const std::string got = ", got " + std::to_string(frame);
  if (listed.empty()) return "a listed frame for FRAME, but " + tag + " lists none";
  std::vector<int32_t> named;
  if (listed.size() <= kMostFramesNamed) {
    for (const ListedFrame& entry : listed) named.push_back(entry.frame);
    // "lists 5" alone would read as a count.
    const std::string listing =
        named.size() == 1 ? "only frame " + FramesText(named) : "frames " + FramesText(named);
    return "a listed frame for FRAME (" + tag + " lists " + listing + ")" + got;
  }
  // The drop-down is ascending: the nearest are the neighbours of where frame would go.
  const auto after = std::lower_bound(listed.begin(), listed.end(), frame,
                                      [](const ListedFrame& entry, int32_t f) { return entry.frame < f; });
  if (after != listed.begin()) named.push_back(std::prev(after)->frame);
  if (after != listed.end()) named.push_back(after->frame);
  return "a listed frame for FRAME ('frames " + tag + "' lists them)" + got + "; the nearest listed " +
         (named.size() == 1 ? "frame is " : "frames are ") + FramesText(named);
}

}  // namespace

ActionError ListFrames(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* tag = nullptr;
  if (ActionError error = session.Tag(arguments[0], &tag)) return error;
  FrameListView view{arguments[0], {}};
  if (ActionError error = ReadListedFrames(session, tag, DropDownBuild::kOnCopy, &view.frames)) return error;
  session.ShowNewEffects();
  session.output().Frames(view);
  return std::nullopt;
}

ActionError RemoveListedFrame(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* tag = nullptr;
  int32_t frame = 0;
  if (ActionError error = session.Tag(arguments[0], &tag)) return error;
  if (ActionError error = ParseWholeNumber(arguments[1], "FRAME", &frame)) return error;
  int32_t list_id = 0;
  int32_t remove_id = 0;
  if (ActionError error = session.ParameterId("KESTROVE_FRAME_LIST", ParameterNames::kAny, &list_id))
    return error;
  if (ActionError error = session.ParameterId("KESTROVE_REMOVE_FRAME", ParameterNames::kButtons, &remove_id))
    return error;
  std::vector<ListedFrame> listed;
  if (ActionError error = ReadListedFrames(session, tag, DropDownBuild::kOnTag, &listed)) return error;
  const auto entry = std::find_if(listed.begin(), listed.end(),
                                  [frame](const ListedFrame& candidate) { return candidate.frame == frame; });
  if (entry == listed.end()) return UnlistedFrame(arguments[0], listed, frame);
  session.host().SetTagParameter(tag, list_id, entry->position);
  session.host().PressButton(tag, remove_id);
  return std::nullopt;
}

}  // namespace kestrove_cli
