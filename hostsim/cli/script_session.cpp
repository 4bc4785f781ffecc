/*
 * Keeps what the lines of a script share: the host, the description of the opened plug-in, the
 * documents by name and which of them is current. Its lookups turn the words of a line into
 * parameter ids or host nodes, or answer what was expected instead. They build on one another: an
 * object needs a current document, a tag also a registered tag type. Effects go to the output
 * through a sink as the host records them, and the methods at the end control which are shown or
 * watched.
 */
#include "hostsim/cli/script_session.h"

#include <new>

#include "hostsim/cli/closest_name.h"
#include "hostsim/cli/kestrove_tag_view.h"
#include "hostsim/cli/numbered_names.h"
#include "hostsim/cli/parameter_suggestions.h"
#include "hostsim/host.h"

namespace kestrove_cli {

namespace {

// The description the tag registers, read from the res/ folder beside the library.
constexpr const char* kDescriptionName = "kestrove";

// The name, numbered, of an object or tag that a file left without one.
constexpr const char* kUnnamed = "Unnamed";

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// Every name a script gives is one it can write again on a later line.
ActionError EmptyName(std::string_view name, std::string_view what) {
  if (!name.empty()) return std::nullopt;
  return "a non-empty name for the " + std::string(what) + ", got ''";
}

bool SameLabel(std::string_view label, std::string_view text) {
  return SameNameIgnoringCase(label, text);
}

// Null both for a name the script never gave and for one whose reference no longer resolves, so
// callers treat a document that is gone as absent and its name as free.
HostNode* Resolve(const hostsim::HostScene& host,
                  const std::map<std::string, HostNodeRef, std::less<>>& names, std::string_view name) {
  const auto found = names.find(name);
  return found == names.end() ? nullptr : host.Resolve(found->second);
}

// Object by object, in the host's order; MakeNamesUnique pairs this list with its names by index.
std::vector<HostNode*> TagsOf(const hostsim::HostScene& host, const HostNode* document) {
  std::vector<HostNode*> tags;
  for (HostNode* object : host.Objects(document)) {
    for (HostNode* tag : host.Tags(object)) tags.push_back(tag);
  }
  return tags;
}

// What goes wrong is shown even when the call that made it is the run's own.
bool IsFault(const hostsim::Effect& effect) {
  return std::holds_alternative<hostsim::Breach>(effect) ||
         std::holds_alternative<hostsim::Critical>(effect) ||
         std::holds_alternative<hostsim::AllocationFailure>(effect) ||
         std::holds_alternative<hostsim::FaultInjected>(effect);
}

}  // namespace

ScriptSession::ScriptSession(ScriptOutput& output, std::filesystem::path default_plugin)
    : output_(output), default_plugin_(std::move(default_plugin)), host_(std::make_unique<hostsim::Host>()) {
  host_->effects().SetKeeping(false);
  host_->effects().SetSink([this](const hostsim::Effect& effect) {
    // A hidden effect that is no fault stops here, so it does not reach the watcher either.
    if (!shown_ && !IsFault(effect)) return;
    if (watch_ != nullptr) (*watch_)(effect);
    output_.Effect(effect, origin_);
  });
  frame_marker_.before = [this](const HostNode& document, int32_t frame) {
    output_.FrameStarted(frame, host_->Name(&document));
  };
  frame_marker_.after = [this](const HostNode&, int32_t) { output_.FrameEnded(); };
}

// The host's destructor shuts down a host the run left running: what that
// records would come after the end report, and is not shown.
hostsim::Host& ScriptSession::host() {
  return *host_;
}

hostsim::HostPlugin& ScriptSession::plugin() {
  return *host_;
}

hostsim::HostScene& ScriptSession::scene() {
  return *host_;
}

hostsim::HostPlayback& ScriptSession::playback() {
  return *host_;
}

hostsim::HostDocuments& ScriptSession::documents() {
  return *host_;
}

hostsim::HostObservation& ScriptSession::observation() {
  return *host_;
}

ScriptSession::~ScriptSession() {
  // The host is a member and is destroyed after this body. The sink captures the session, so it
  // has to be gone before the members are.
  host_->effects().SetSink({});
}

ActionError ScriptSession::OpenPlugin(const std::filesystem::path& path) {
  NoteFileUsed(path);
  // The description is read from the res/ folder beside the library.
  std::error_code failed;
  // Uses an error code instead of exceptions: a missing res folder sets failed and skips the loop,
  // without failing the load.
  for (std::filesystem::recursive_directory_iterator file(path.parent_path() / "res", failed), end;
       !failed && file != end; file.increment(failed)) {
    if (file->is_regular_file(failed)) NoteFileUsed(file->path());
  }
  std::string error;
  if (!host_->OpenLibrary(path, &error))
    return "a plug-in library that opens, but " + path.string() + ": " + error;
  // Set only once the library has opened; a load that fails before this leaves the earlier
  // description in place.
  plugin_open_ = true;
  const hostsim::DescriptionParseResult parsed =
      hostsim::HostPlugin::ReadDescription(path.parent_path() / "res", kDescriptionName);
  // Dropped first, so that symbols of an earlier library are not used with this one. An unreadable
  // description does not fail the load: its error is kept for the lookups that need symbols, and
  // parameter numbers still work.
  description_.reset();
  description_error_.clear();
  if (parsed.ok) {
    description_ = parsed.resource;
  } else {
    description_error_ = parsed.error;
  }
  return std::nullopt;
}

ActionError ScriptSession::RequirePlugin() const {
  if (plugin_open_) return std::nullopt;
  return "a loaded plug-in (run 'load' first)";
}

// A script that has not brought the plug-in up at all is pointed at the one
// action that does; one that loads it step by step, at the steps left.
ActionError ScriptSession::RequireTagType() const {
  if (!host_->Plugins().empty()) return std::nullopt;
  if (!plugin_open_) return "a registered tag type, but no plug-in is loaded (run 'launch' first)";
  return "a registered tag type (run 'message 1' and 'start' first)";
}

void ScriptSession::Shutdown() {
  host_->Shutdown();
  // The runner reads both flags: plugin_open_ spares a second shutdown at the end of the script,
  // shut_down_ refuses later actions not marked to run after it. description_ stays, so its names
  // can still be listed.
  plugin_open_ = false;
  shut_down_ = true;
  documents_.clear();
  current_document_.clear();
}

// Tries a number, then a symbol, then a label in any case. Text that starts with a digit or a
// minus is settled as a number: it needs no description, and the id may be one the description
// does not declare. kind changes only the hints in the last message; a symbol of another kind is
// still accepted, so a caller that needs a button has to check the id itself.
ActionError ScriptSession::ParameterId(std::string_view text, ParameterNames kind, int32_t* id) const {
  if (!text.empty() && (text.front() == '-' || (text.front() >= '0' && text.front() <= '9')))
    return ParseWholeNumber(text, "the parameter id", id);
  if (!description_) {
    std::string why = plugin_open_ ? "the description could not be read: " + description_error_
                                   : "no plug-in is loaded to read symbols from (run 'launch' first)";
    return "a parameter number, since " + why + "; got " + Quoted(text);
  }
  const auto found = description_->symbols.find(std::string(tag_view::CurrentSymbol(text)));
  if (found != description_->symbols.end()) {
    *id = found->second;
    return std::nullopt;
  }
  std::vector<const hostsim::DescriptionParameter*> labelled;
  for (const hostsim::DescriptionParameter& parameter : description_->parameters) {
    if (SameLabel(parameter.label, text)) labelled.push_back(&parameter);
  }
  if (labelled.size() == 1) {
    *id = labelled.front()->id;
    return std::nullopt;
  }
  // A shared label is refused rather than settled by order; with three or more owners the message
  // names the first two.
  if (labelled.size() > 1)
    return "a label that names one parameter, but " + Quoted(text) + " is the label of " +
           labelled[0]->symbol + " and " + labelled[1]->symbol + ": give the symbol";
  const char* listed_by = kind == ParameterNames::kButtons ? "press" : "set";
  return std::string("a symbol or label of the description ('help ") + listed_by +
         "' lists them) or a number, got " + Quoted(text) +
         ParameterSuggestions(text, *description_, kind == ParameterNames::kButtons);
}

// The opened plug-in's description comes first, and when that one is unreadable its error is
// given, not the names beside the default library. A description read from there is not stored, so
// ParameterId still refuses symbols until a plug-in is opened.
std::optional<hostsim::DescriptionResource> ScriptSession::NamesDescription(std::string* why) const {
  if (description_) return description_;
  if (plugin_open_) {
    *why = "the description could not be read: " + description_error_;
    return std::nullopt;
  }
  const hostsim::DescriptionParseResult parsed =
      hostsim::HostPlugin::ReadDescription(default_plugin_.parent_path() / "res", kDescriptionName);
  if (parsed.ok) return parsed.resource;
  *why = "no plug-in is loaded, and the description beside " + default_plugin_.string() +
         " could not be read (" + parsed.error + "): run 'launch' first";
  return std::nullopt;
}

// Empty without a description or when no symbol has the id; the first match is taken if several
// share it.
std::string ScriptSession::SymbolOf(int32_t id) const {
  if (description_) {
    for (const auto& [symbol, value] : description_->symbols) {
      if (value == id) return symbol;
    }
  }
  return {};
}

// The pointer leads into description_, so it holds only until OpenPlugin replaces that.
const hostsim::DescriptionParameter* ScriptSession::DeclaredParameter(int32_t id) const {
  if (!description_) return nullptr;
  for (const hostsim::DescriptionParameter& parameter : description_->parameters) {
    if (parameter.id == id) return &parameter;
  }
  return nullptr;
}

// An empty answer does not prove that the id holds a value: it is also given without a description
// and for an unknown id.
std::string ScriptSession::ValuelessElement(int32_t id) const {
  if (!description_) return {};
  if (id == description_->container_id) return "the description's own id";
  for (const hostsim::DescriptionGroup& group : description_->groups) {
    if (group.id == id) return "a group of the panel";
  }
  return {};
}

ActionError ScriptSession::IncludeListId(std::string_view text, std::string_view what, int32_t* id) const {
  if (!description_) {
    return "an include list of the description for " + std::string(what) + ", but " +
           (plugin_open_ ? "the description could not be read: " + description_error_
                         : std::string("no plug-in is loaded to read it from"));
  }
  // Its symbols, then their ids.
  std::vector<std::string> accepted;
  // Kept apart so that the message has the symbols first: lists A and B with ids 10 and 11 read
  // "A, B, 10 or 11", a single list "A or 10".
  std::vector<std::string> ids;
  for (const hostsim::DescriptionParameter& parameter : description_->parameters) {
    if (parameter.kind != hostsim::ParameterKind::kIncludeList) continue;
    accepted.push_back(parameter.symbol);
    ids.push_back(std::to_string(parameter.id));
  }
  if (accepted.empty())
    return "an include list of the description for " + std::string(what) + ", but it declares none";
  accepted.insert(accepted.end(), ids.begin(), ids.end());
  std::string expected;
  for (size_t index = 0; index < accepted.size(); ++index)
    expected += (index == 0 ? "" : index + 1 == accepted.size() ? " or " : ", ") + accepted[index];
  expected += " for " + std::string(what) + " (an include list of the description)";
  // A local id, so that *id is written only on success. An unknown name and a number the
  // description does not declare both leave declared null and get the same message.
  int32_t found = 0;
  const hostsim::DescriptionParameter* declared = nullptr;
  if (!ParameterId(text, ParameterNames::kAny, &found)) declared = DeclaredParameter(found);
  if (declared == nullptr) return expected + ", got " + Quoted(text);
  if (declared->kind != hostsim::ParameterKind::kIncludeList)
    return expected + ", but " + declared->symbol + " is a parameter of kind " +
           hostsim::ParameterKindName(declared->kind);
  *id = declared->id;
  return std::nullopt;
}

// Switches to the document when the name resolves and creates it otherwise, also for a name whose
// earlier document is gone. The map keeps references, resolved anew at each lookup, not node
// pointers.
ActionError ScriptSession::UseDocument(const std::string& name) {
  if (ActionError error = EmptyName(name, "document")) return error;
  if (Resolve(*host_, documents_, name) == nullptr)
    documents_[name] = host_->Reference(host_->CreateDocument(name));
  current_document_ = name;
  return std::nullopt;
}

ActionError ScriptSession::Document(HostNode** document) const {
  *document = Resolve(*host_, documents_, current_document_);
  if (*document != nullptr) return std::nullopt;
  return "a document to work in (create one with 'document NAME')";
}

ActionError ScriptSession::CheckNewDocumentName(std::string_view name) const {
  if (ActionError error = EmptyName(name, "document")) return error;
  if (Resolve(*host_, documents_, name) == nullptr) return std::nullopt;
  return "a new document name, but a document called " + Quoted(name) + " exists";
}

void ScriptSession::NameDocument(const std::string& name, HostNode* document) {
  // Everything that may run out of memory comes before the first change.
  HostNodeRef reference = host_->Reference(document);
  std::string current = name;
  documents_[name] = std::move(reference);
  // Swapping allocates nothing, so running out of memory cannot leave the new name entered but the
  // old document current.
  current_document_.swap(current);
}

ActionError ScriptSession::Object(std::string_view name, HostNode** object) const {
  HostNode* document = nullptr;
  if (ActionError error = Document(&document)) return error;
  *object = host_->FindObject(document, std::string(name));
  if (*object != nullptr) return std::nullopt;
  std::vector<std::string> names;
  for (const HostNode* candidate : host_->Objects(document)) names.push_back(host_->Name(candidate));
  return "an object of document " + current_document_ + ", but there is none called " + Quoted(name) +
         DidYouMean(ClosestNames(name, names));
}

ActionError ScriptSession::CheckNewObjectName(const HostNode* document, std::string_view name) const {
  if (ActionError error = EmptyName(name, "object")) return error;
  if (host_->FindObject(document, std::string(name)) == nullptr) return std::nullopt;
  return "a new object name, but " + Quoted(name) + " is already in the document";
}

ActionError ScriptSession::CheckNewTagName(std::string_view name) const {
  if (ActionError error = EmptyName(name, "tag")) return error;
  HostNode* tag = nullptr;
  // Any error of Tag passes as a free name, also a missing tag type or document. A caller that
  // needs those has to ask for them separately.
  if (Tag(name, &tag)) return std::nullopt;
  return "a new tag name, but a tag called " + Quoted(name) + " exists";
}

ActionError ScriptSession::Tag(std::string_view name, HostNode** tag) const {
  *tag = nullptr;
  if (ActionError error = RequireTagType()) return error;
  HostNode* document = nullptr;
  if (ActionError error = Document(&document)) return error;
  *tag = host_->FindTag(document, std::string(name));
  if (*tag != nullptr) return std::nullopt;
  std::vector<std::string> names;
  for (HostNode* candidate : Tags()) names.push_back(host_->Name(candidate));
  return "a tag of document " + current_document_ + " ('tags' lists them), but there is none called " +
         Quoted(name) + DidYouMean(ClosestNames(name, names));
}

std::vector<HostNode*> ScriptSession::Tags() const {
  const HostNode* document = Resolve(*host_, documents_, current_document_);
  if (document == nullptr) return {};
  return TagsOf(*host_, document);
}

// Starts from the names of all the document's tags, not just those on object, since Tag looks a
// name up across the document. The answer has one name per tag of object, in the host's order;
// nothing is renamed here.
std::vector<std::string> ScriptSession::TagCopyNames(const HostNode* object) const {
  NumberedNames names;
  for (const HostNode* tag : Tags()) names.Take(host_->Name(tag));
  std::vector<std::string> copies;
  for (const HostNode* tag : host_->Tags(object)) copies.push_back(names.Numbered(host_->Name(tag)));
  return copies;
}

// Objects and tags are made unique as separate lists, so an object and a tag may still share a
// name. The names of a list are all worked out before its first rename, and go back to the nodes
// by index.
void ScriptSession::MakeNamesUnique(HostNode* document) {
  const std::vector<HostNode*> objects = host_->Objects(document);
  std::vector<std::string> names;
  names.reserve(objects.size());
  for (const HostNode* object : objects) {
    // Lets an injected memory failure strike while the names are being listed; when an action is
    // running, RunLine turns the exception into that line's error.
    if (host_->Fails(hostsim::FaultPoint::kHostMemory)) throw std::bad_alloc();
    names.push_back(host_->Name(object));
  }
  // Qualified, because the member of the same name hides the free function.
  kestrove_cli::MakeNamesUnique(names, kUnnamed);
  for (size_t index = 0; index < objects.size(); ++index) {
    if (host_->Name(objects[index]) != names[index]) host_->Rename(objects[index], names[index]);
  }
  const std::vector<HostNode*> tags = TagsOf(*host_, document);
  names.clear();
  for (const HostNode* tag : tags) {
    if (host_->Fails(hostsim::FaultPoint::kHostMemory)) throw std::bad_alloc();
    names.push_back(host_->Name(tag));
  }
  kestrove_cli::MakeNamesUnique(names, kUnnamed);
  for (size_t index = 0; index < tags.size(); ++index) host_->Rename(tags[index], names[index]);
}

void ScriptSession::ShowNewEffects() {
  output_.EffectsShown(current_document_);
  // An origin set for a play or an open ends with its effects; what comes next is the line's own
  // work again.
  origin_ = EffectOrigin::kAction;
}

// The destructor turns showing on again even when call throws. It sets true, not the earlier
// value, so these calls are not to be nested: the end of the inner one would show the rest of the
// outer.
void ScriptSession::RunUnshown(const std::function<void()>& call) {
  struct Restore {
    bool* shown;
    ~Restore() { *shown = true; }
  } restore{&shown_};
  shown_ = false;
  call();
}

// Puts the earlier watcher back at the end, also when call throws, so calls can be nested;
// meanwhile only the inner watcher is told. Just the address of watch is kept, which is enough
// because call is over before this returns.
void ScriptSession::WatchEffects(const std::function<void(const hostsim::Effect&)>& watch,
                                 const std::function<void()>& call) {
  struct Restore {
    const std::function<void(const hostsim::Effect&)>** watch;
    const std::function<void(const hostsim::Effect&)>* before;
    ~Restore() { *watch = before; }
  } restore{&watch_, watch_};
  watch_ = &watch;
  call();
}

// Shows the effects first, since they were recorded before the answer came back.
void ScriptSession::ShowAnswer(std::string_view what, int32_t answer) {
  ShowNewEffects();
  output_.Answer(what, answer);
}

}  // namespace kestrove_cli
