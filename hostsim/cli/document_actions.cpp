// Copies of objects, document files and renders. A save or open that fails
// is the line's error, with the host's reason; a copy or render the plug-in
// refuses is the host's report, shown with the effects, and the script goes on.
#include <new>

#include "hostsim/cli/action_handlers.h"
#include "hostsim/cli/first_frame_switch.h"
#include "hostsim/host_documents.h"
#include "hostsim/host_scene.h"

namespace kestrove_cli {

ActionError DuplicateObject(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* object = nullptr;
  if (ActionError error = session.Object(arguments[0], &object)) return error;
  if (ActionError error = session.CheckNewObjectName(session.scene().DocumentOf(object), arguments[1]))
    return error;
  // Each copy is numbered after its tag, so that both can be reached.
  session.scene().DuplicateObject(object, arguments[1], nullptr, session.TagCopyNames(object));
  return std::nullopt;
}

ActionError SaveDocument(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* document = nullptr;
  if (ActionError error = session.Document(&document)) return error;
  session.NoteFileUsed(arguments[0]);
  std::string error;
  if (session.documents().SaveDocument(document, arguments[0], &error)) return std::nullopt;
  return "a path the document can be saved to, but " + error;
}

ActionError OpenDocument(ScriptSession& session, const ActionArguments& arguments) {
  if (ActionError error = session.CheckNewDocumentName(arguments[1])) return error;
  // Loaded as NAME, so that what its tags do while loading is seen in it.
  session.NoteFileUsed(arguments[0]);
  std::string error;
  session.BeginOpen();
  HostNode* document = session.documents().LoadDocument(arguments[0], &error, arguments[1]);
  if (document == nullptr) return "a document file that loads, but " + error;
  try {
    session.MakeNamesUnique(document);
    session.NameDocument(arguments[1], document);
  } catch (const std::bad_alloc&) {
    // As the loader says it: the file may be sound, and nothing of it stays.
    session.scene().DeleteNode(document);
    return "a document file that loads, but " + arguments[0] + ": not enough memory to load the document";
  }
  return std::nullopt;
}

// Render visibility only: that is all a render shows of the switching.
ActionError RenderFrames(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* document = nullptr;
  int32_t first = 0;
  int32_t last = 0;
  int32_t chunk = 0;
  if (ActionError error = ParseFrameRange(arguments[0], arguments[1], &first, &last)) return error;
  if (arguments.size() > 2) {
    if (ActionError error = ParseWholeNumber(arguments[2], "CHUNK", &chunk)) return error;
    if (chunk < 1) return "a CHUNK of at least 1 frame, got " + arguments[2];
  }
  if (ActionError error = session.Document(&document)) return error;
  const auto before = ModesBefore(session, document, first);
  session.BeginPlayback();
  const auto rendered =
      session.playback().RenderFrames(document, first, last, nullptr, chunk, &session.FrameMarker());
  session.ShowNewEffects();
  if (!rendered) return std::nullopt;
  Timeline timeline;
  timeline.first_frame = first;
  timeline.frame_count = last - first + 1;
  // Slices of CHUNK frames from FIRST on, as the host cuts them.
  for (int64_t start = first; chunk > 0 && start <= last; start += chunk)
    timeline.slice_starts.push_back(static_cast<int32_t>(start));
  for (const hostsim::ObjectTimeline& object : *rendered) {
    TimelineRow row{object.object, HOST_OBJECT_SHOW_IN_RENDER, "render", {}};
    for (const hostsim::FrameVisibility& run : object.runs) row.Append(run.frame - first, run.render);
    timeline.rows.push_back(std::move(row));
  }
  timeline.first_frame_switches = FirstFrameSwitches(timeline, before);
  session.output().Timeline(timeline);
  return std::nullopt;
}

}  // namespace kestrove_cli
