// The tag as the host sees it: its state, its listed frames read from the
// drop-down's labels ("Frame On - 10"), a frame taken out as a user takes it
// out, and the bake button.
#include "hostsim/cli/kestrove_tag_view.h"

#include <algorithm>
#include <charconv>

#include "hostsim/cli/action_handlers.h"
#include "hostsim/host_scene.h"

namespace kestrove_cli {

namespace {

constexpr std::string_view kFrameList = "KESTROVE_FRAME_LIST";
constexpr std::string_view kRemoveFrame = "KESTROVE_REMOVE_FRAME";
constexpr std::string_view kConvert = "KESTROVE_CONVERT";
// The include list whose objects take the opposite of the tag object's modes;
// every other include list's objects are listed objects.
constexpr std::string_view kOppositeList = "KESTROVE_OPPOSITE";

// ---- the drop-down of frames ----
// One entry per frame, in ascending order, keyed by its position, such as
// "Frame On - 10"; six blanks for an empty list.
constexpr std::string_view kOnPrefix = "Frame On - ";
constexpr std::string_view kOffPrefix = "Frame Off - ";

bool IsBlank(std::string_view label) {
  return label.find_first_not_of(' ') == std::string_view::npos;
}

bool ParseEntry(std::string_view label, int32_t position, ListedFrame* frame) {
  frame->position = position;
  if (label.starts_with(kOnPrefix)) {
    frame->on = true;
    label.remove_prefix(kOnPrefix.size());
  } else if (label.starts_with(kOffPrefix)) {
    frame->on = false;
    label.remove_prefix(kOffPrefix.size());
  } else {
    return false;
  }
  const auto [end, error] = std::from_chars(label.data(), label.data() + label.size(), frame->frame);
  return error == std::errc() && end == label.data() + label.size();
}

// Where the drop-down is built. A look at the tag builds it on a throwaway
// copy, since the description hook may write (a selection reset pending
// after a removal); a user who works the panel opens it on the tag itself.
enum class DropDownBuild { kOnCopy, kOnTag };

// Builds the drop-down's part of the tag's panel and reads its entries.
ActionError ReadListedFrames(ScriptSession& session, HostNode* tag, DropDownBuild build,
                             std::vector<ListedFrame>* frames) {
  frames->clear();
  int32_t list_id = 0;
  if (ActionError error = session.ParameterId(kFrameList, ParameterNames::kAny, &list_id)) return error;
  hostsim::Panel panel;
  if (build == DropDownBuild::kOnTag) {
    panel = session.scene().BuildPanel(tag, list_id);
  } else {
    std::string copy_error;
    session.RunUnshown([&] { panel = session.scene().BuildPanelOnCopy(tag, list_id, &copy_error); });
    if (!copy_error.empty()) return "a copy of the document to build the drop-down on, but " + copy_error;
  }
  for (const hostsim::PanelParameter& parameter : panel.parameters) {
    if (parameter.id != list_id) continue;
    if (!parameter.has_entries_container) break;
    for (const hostsim::CycleEntry& entry : parameter.entries) {
      if (parameter.entries.size() == 1 && IsBlank(entry.label)) return std::nullopt;
      ListedFrame frame;
      if (!ParseEntry(entry.label, entry.key, &frame))
        return "drop-down entries of " + std::string(kFrameList) + " such as \"" + std::string(kOnPrefix) +
               "10\", but entry " + std::to_string(entry.key) + " reads \"" + entry.label + "\"";
      frames->push_back(frame);
    }
    return std::nullopt;
  }
  return "a panel that shows the drop-down of " + std::string(kFrameList) + ", but the host built none";
}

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
  const auto after =
      std::lower_bound(listed.begin(), listed.end(), frame,
                       [](const ListedFrame& entry, int32_t wanted) { return entry.frame < wanted; });
  if (after != listed.begin()) named.push_back(std::prev(after)->frame);
  if (after != listed.end()) named.push_back(after->frame);
  return "a listed frame for FRAME ('frames " + tag + "' lists them)" + got + "; the nearest listed " +
         (named.size() == 1 ? "frame is " : "frames are ") + FramesText(named);
}

// ---- the state ----

// Every value the tag's container holds, named by the description where it declares one.
std::vector<hostsim::PanelParameter> ContainerParameters(
    ScriptSession& session, const std::vector<hostsim::ContainerEntry>& entries) {
  std::vector<hostsim::PanelParameter> parameters;
  for (const hostsim::ContainerEntry& entry : entries) {
    hostsim::PanelParameter parameter;
    parameter.id = entry.id;
    parameter.symbol = session.SymbolOf(entry.id);
    parameter.kind = hostsim::ParameterKind::kInteger;
    if (const hostsim::DescriptionParameter* declared = session.DeclaredParameter(entry.id)) {
      parameter.label = declared->label;
      parameter.kind = declared->kind;
    }
    if (entry.is_include_list) {
      parameter.kind = hostsim::ParameterKind::kIncludeList;
      for (const HostNode* object : entry.objects)
        parameter.included_objects.push_back(object != nullptr ? session.scene().Name(object) : "(deleted)");
    } else {
      parameter.value = entry.value;
    }
    parameters.push_back(std::move(parameter));
  }
  return parameters;
}

ObjectModes ModesOf(ScriptSession& session, const HostNode* object) {
  const hostsim::HostScene& scene = session.scene();
  return {scene.Name(object),
          scene.IntParameter(object, HOST_OBJECT_SHOW_IN_EDITOR).value_or(HOST_SHOW_DEFAULT),
          scene.IntParameter(object, HOST_OBJECT_SHOW_IN_RENDER).value_or(HOST_SHOW_DEFAULT)};
}

// The objects of an include list that are still in the tag's document.
std::vector<ObjectModes> ExistingObjects(ScriptSession& session, const hostsim::ContainerEntry& list) {
  std::vector<ObjectModes> objects;
  for (const HostNode* object : list.objects) {
    if (object != nullptr) objects.push_back(ModesOf(session, object));
  }
  return objects;
}

void AddIncludedObjects(ScriptSession& session, const std::vector<hostsim::ContainerEntry>& entries,
                        TagStateView* state) {
  for (const hostsim::ContainerEntry& entry : entries) {
    if (!entry.is_include_list) continue;
    std::vector<ObjectModes> objects = ExistingObjects(session, entry);
    if (session.SymbolOf(entry.id) == kOppositeList) {
      state->opposite_objects = std::move(objects);
    } else {
      state->listed_objects.insert(state->listed_objects.end(), objects.begin(), objects.end());
    }
  }
}

}  // namespace

ActionError ShowState(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* tag = nullptr;
  if (ActionError error = session.Tag(arguments[0], &tag)) return error;
  TagStateView state;
  state.tag = arguments[0];
  state.frames_unread = ReadListedFrames(session, tag, DropDownBuild::kOnCopy, &state.frames);
  const std::vector<hostsim::ContainerEntry> entries = session.scene().ContainerEntries(tag);
  state.parameters = ContainerParameters(session, entries);
  if (const HostNode* object = session.scene().ObjectOf(tag)) {
    const ObjectModes modes = ModesOf(session, object);
    state.object = modes.object;
    state.editor = modes.editor;
    state.render = modes.render;
  }
  AddIncludedObjects(session, entries, &state);
  session.ShowNewEffects();
  session.output().State(state);
  return std::nullopt;
}

ActionError Bake(ScriptSession& session, const ActionArguments& arguments) {
  return PressButton(session, ActionArguments{arguments[0], std::string(kConvert)});
}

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
  if (ActionError error = session.ParameterId(kFrameList, ParameterNames::kAny, &list_id)) return error;
  if (ActionError error = session.ParameterId(kRemoveFrame, ParameterNames::kButtons, &remove_id))
    return error;
  std::vector<ListedFrame> listed;
  if (ActionError error = ReadListedFrames(session, tag, DropDownBuild::kOnTag, &listed)) return error;
  const auto entry = std::find_if(listed.begin(), listed.end(),
                                  [frame](const ListedFrame& candidate) { return candidate.frame == frame; });
  if (entry == listed.end()) return UnlistedFrame(arguments[0], listed, frame);
  session.scene().SetTagParameter(tag, list_id, entry->position);
  session.scene().PressButton(tag, remove_id);
  return std::nullopt;
}

}  // namespace kestrove_cli
