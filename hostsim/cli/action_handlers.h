// The handlers of the script actions, one group per file. The table in
// script_actions.cpp names each with its syntax and help.
#ifndef KESTROVE_HOSTSIM_CLI_ACTION_HANDLERS_H
#define KESTROVE_HOSTSIM_CLI_ACTION_HANDLERS_H

#include "hostsim/cli/script_actions.h"

namespace kestrove_cli {

// lifecycle_actions.cpp: the plug-in's entry point.
ActionError LoadPlugin(ScriptSession& session, const ActionArguments& arguments);
ActionError SendPluginMessage(ScriptSession& session, const ActionArguments& arguments);
ActionError StartPlugin(ScriptSession& session, const ActionArguments& arguments);
// load, message 1 and start in one: the way a host brings a plug-in up.
ActionError LaunchPlugin(ScriptSession& session, const ActionArguments& arguments);
ActionError EndPlugin(ScriptSession& session, const ActionArguments& arguments);
ActionError ShutdownHost(ScriptSession& session, const ActionArguments& arguments);

// host_option_actions.cpp: how the host answers the plug-in.
ActionError WithholdLibrary(ScriptSession& session, const ActionArguments& arguments);
ActionError RefuseRegistrations(ScriptSession& session, const ActionArguments& arguments);
ActionError SetInterfaceVersion(ScriptSession& session, const ActionArguments& arguments);
ActionError PassNoLibraryPath(ScriptSession& session, const ActionArguments& arguments);
ActionError SetStartupFolder(ScriptSession& session, const ActionArguments& arguments);
ActionError LeaveGlobalsWritable(ScriptSession& session, const ActionArguments& arguments);
ActionError RequireCodeDirectoryHash(ScriptSession& session, const ActionArguments& arguments);
ActionError ArmFault(ScriptSession& session, const ActionArguments& arguments);

// scene_actions.cpp: documents, objects, tags and include lists.
ActionError UseDocument(ScriptSession& session, const ActionArguments& arguments);
ActionError CreateObject(ScriptSession& session, const ActionArguments& arguments);
ActionError CreateTag(ScriptSession& session, const ActionArguments& arguments);
ActionError ListTags(ScriptSession& session, const ActionArguments& arguments);
ActionError DeleteObject(ScriptSession& session, const ActionArguments& arguments);
ActionError DeleteTag(ScriptSession& session, const ActionArguments& arguments);
ActionError SetIncludeList(ScriptSession& session, const ActionArguments& arguments);
ActionError AddToIncludeList(ScriptSession& session, const ActionArguments& arguments);
ActionError RemoveFromIncludeList(ScriptSession& session, const ActionArguments& arguments);
ActionError DropIncludeList(ScriptSession& session, const ActionArguments& arguments);

// playback_actions.cpp: time, evaluation and animation.
ActionError SetTime(ScriptSession& session, const ActionArguments& arguments);
ActionError SetFrame(ScriptSession& session, const ActionArguments& arguments);
ActionError SetFrameRate(ScriptSession& session, const ActionArguments& arguments);
ActionError EvaluateOnce(ScriptSession& session, const ActionArguments& arguments);
ActionError PlayAndDrawTimeline(ScriptSession& session, const ActionArguments& arguments);
ActionError ShowTracks(ScriptSession& session, const ActionArguments& arguments);

// tag_actions.cpp: a tag as a user works it.
ActionError SetParameter(ScriptSession& session, const ActionArguments& arguments);
ActionError PressButton(ScriptSession& session, const ActionArguments& arguments);
ActionError ShowPanel(ScriptSession& session, const ActionArguments& arguments);

// kestrove_tag_view.cpp: what relies on the tag's own symbols and labels.
ActionError ShowState(ScriptSession& session, const ActionArguments& arguments);
ActionError Bake(ScriptSession& session, const ActionArguments& arguments);
// The tag's list by frame, as its drop-down shows it.
ActionError ListFrames(ScriptSession& session, const ActionArguments& arguments);
// Picks the frame's entry in the drop-down, then presses Remove frame.
ActionError RemoveListedFrame(ScriptSession& session, const ActionArguments& arguments);

// document_actions.cpp: copies, document files and renders.
ActionError DuplicateObject(ScriptSession& session, const ActionArguments& arguments);
ActionError SaveDocument(ScriptSession& session, const ActionArguments& arguments);
ActionError OpenDocument(ScriptSession& session, const ActionArguments& arguments);
ActionError RenderFrames(ScriptSession& session, const ActionArguments& arguments);

// session_actions.cpp: the session itself.
ActionError ShowHelp(ScriptSession& session, const ActionArguments& arguments);
ActionError Quit(ScriptSession& session, const ActionArguments& arguments);

}  // namespace kestrove_cli

#endif
