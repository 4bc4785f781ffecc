// Documents, objects and tags by the names the script gives them, and the
// include lists of tags.
#include "hostsim/cli/action_handlers.h"
#include "hostsim/host_scene.h"

namespace kestrove_cli {

namespace {

// The tag of an include edit and the list it edits: --list SYMBOL, or by
// default the first include list its type's description declares.
ActionError IncludeListOf(ScriptSession& session, const ActionArguments& arguments, HostNode** tag,
                          std::optional<int32_t>* list) {
  if (ActionError error = session.Tag(arguments[0], tag)) return error;
  const std::optional<std::string_view> symbol = arguments.Option("--list");
  // Without the option, list keeps what the caller put there. The callers here pass an empty
  // optional, which stands for the default list.
  if (!symbol) return std::nullopt;
  int32_t id = 0;
  if (ActionError error = session.IncludeListId(*symbol, "SYMBOL", &id)) return error;
  *list = id;
  return std::nullopt;
}

// Resolves everything an edit of one object needs before the scene is touched. The tag comes
// first, then the list, then the object, so with several wrong names the error is about the
// earliest of these.
ActionError TagListAndObject(ScriptSession& session, const ActionArguments& arguments, HostNode** tag,
                             std::optional<int32_t>* list, HostNode** object) {
  if (ActionError error = IncludeListOf(session, arguments, tag, list)) return error;
  return session.Object(arguments[1], object);
}

}  // namespace

ActionError UseDocument(ScriptSession& session, const ActionArguments& arguments) {
  return session.UseDocument(arguments[0]);
}

ActionError CreateObject(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* document = nullptr;
  if (ActionError error = session.Document(&document)) return error;
  // Checked before CreateObject, so a refused name leaves the document without a new object.
  if (ActionError error = session.CheckNewObjectName(document, arguments[0])) return error;
  session.scene().CreateObject(document, arguments[0]);
  return std::nullopt;
}

// The tag type is the one the plug-in registered; the host reports it when
// allocate or init refuse, and then no tag has the name.
ActionError CreateTag(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* object = nullptr;
  // Has to come before the use of Plugins().front() below, which needs at least one registered
  // plug-in.
  if (ActionError error = session.RequireTagType()) return error;
  if (ActionError error = session.CheckNewTagName(arguments[0])) return error;
  if (ActionError error = session.Object(arguments[1], &object)) return error;
  session.scene().CreateTag(object, session.plugin().Plugins().front()->id, arguments[0]);
  return std::nullopt;
}

ActionError ListTags(ScriptSession& session, const ActionArguments&) {
  HostNode* document = nullptr;
  if (ActionError error = session.Document(&document)) return error;
  const hostsim::HostScene& scene = session.scene();
  TagListView view{scene.Name(document), {}};
  for (const HostNode* tag : session.Tags()) {
    // A tag may have no object; it is still listed, with an empty object name.
    const HostNode* object = scene.ObjectOf(tag);
    view.tags.push_back({scene.Name(tag), object != nullptr ? scene.Name(object) : std::string()});
  }
  session.output().Tags(view);
  return std::nullopt;
}

// An unknown name returns its error before DeleteNode, the same call that removes tags in
// DeleteTag.
ActionError DeleteObject(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* object = nullptr;
  if (ActionError error = session.Object(arguments[0], &object)) return error;
  session.scene().DeleteNode(object);
  return std::nullopt;
}

ActionError DeleteTag(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* tag = nullptr;
  if (ActionError error = session.Tag(arguments[0], &tag)) return error;
  session.scene().DeleteNode(tag);
  return std::nullopt;
}

// Replaces the whole list with the objects named after the tag, in the order given. With a tag
// alone the loop does not run and an empty list is set.
ActionError SetIncludeList(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* tag = nullptr;
  std::optional<int32_t> list;
  if (ActionError error = IncludeListOf(session, arguments, &tag, &list)) return error;
  std::vector<HostNode*> objects;
  for (size_t index = 1; index < arguments.size(); ++index) {
    HostNode* object = nullptr;
    // Every object is looked up before the scene is changed: in "include-set blink Cube Nope" an
    // unknown Nope returns here and the list is not set to Cube alone.
    if (ActionError error = session.Object(arguments[index], &object)) return error;
    objects.push_back(object);
  }
  session.scene().SetIncludeList(tag, objects, list);
  return std::nullopt;
}

// Hands over one object for the end of the list, where SetIncludeList hands over a complete list.
ActionError AddToIncludeList(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* tag = nullptr;
  std::optional<int32_t> list;
  HostNode* object = nullptr;
  if (ActionError error = TagListAndObject(session, arguments, &tag, &list, &object)) return error;
  session.scene().AppendToIncludeList(tag, object, list);
  return std::nullopt;
}

// Takes the same arguments as AddToIncludeList and resolves them through the same helper, so both
// report wrong names alike.
ActionError RemoveFromIncludeList(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* tag = nullptr;
  std::optional<int32_t> list;
  HostNode* object = nullptr;
  if (ActionError error = TagListAndObject(session, arguments, &tag, &list, &object)) return error;
  session.scene().RemoveFromIncludeList(tag, object, list);
  return std::nullopt;
}

// Not the same request as include-set without objects: that one sets a list with nothing in it,
// this one asks the scene to drop the list. No object is read, so only the tag and the option can
// be wrong.
ActionError DropIncludeList(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* tag = nullptr;
  std::optional<int32_t> list;
  if (ActionError error = IncludeListOf(session, arguments, &tag, &list)) return error;
  session.scene().DropIncludeList(tag, list);
  return std::nullopt;
}

}  // namespace kestrove_cli
