// What a script run holds between its lines: the host, the names the script
// gave its documents, the document it works in and the symbols of the
// plug-in's description. The host's effects go to the output as the host
// records them, and the host keeps none: a run's memory does not grow with
// the effects of the lines before. A tag's name
// is its node's name in the host, so it goes wherever the document goes:
// into files, copies and renders.
#ifndef KESTROVE_HOSTSIM_CLI_SCRIPT_SESSION_H
#define KESTROVE_HOSTSIM_CLI_SCRIPT_SESSION_H

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/cli/script_output.h"
#include "hostsim/cli/script_values.h"
#include "hostsim/host_observation.h"
#include "hostsim/host_playback.h"
#include "hostsim/host_plugin.h"

namespace hostsim {
class Host;
class HostDocuments;
class HostScene;
}  // namespace hostsim

namespace kestrove_cli {

// The names a line may give for a parameter: any of the description's, or
// only its buttons'.
enum class ParameterNames { kAny, kButtons };

class ScriptSession {
 public:
  ScriptSession(ScriptOutput& output, std::filesystem::path default_plugin);
  ~ScriptSession();
  ScriptSession(const ScriptSession&) = delete;
  ScriptSession& operator=(const ScriptSession&) = delete;

  // The host whole, for those that hold the session from outside; the
  // CLI's own files take the part of the facade they use.
  hostsim::Host& host();
  hostsim::HostPlugin& plugin();
  hostsim::HostScene& scene();
  hostsim::HostPlayback& playback();
  hostsim::HostDocuments& documents();
  hostsim::HostObservation& observation();
  ScriptOutput& output() { return output_; }
  const std::filesystem::path& default_plugin() const { return default_plugin_; }

  // ---- the plug-in library ----
  // Opens the library and reads the description resource beside it for its symbols.
  ActionError OpenPlugin(const std::filesystem::path& path);
  bool plugin_open() const { return plugin_open_; }
  ActionError RequirePlugin() const;
  // A tag type the plug-in registered, which every tag needs.
  ActionError RequireTagType() const;
  // Quits as the host does; the script's names are forgotten with the scene.
  // A run has one host session: nothing but help and quit runs after it.
  void Shutdown();
  bool shut_down() const { return shut_down_; }
  // The script changed how the host answers the plug-in (a withheld library,
  // refused registrations, an armed fault...): a start answered 0 is then
  // what it asked for.
  void NoteRefusalAsked() { refusal_asked_ = true; }
  bool refusal_asked() const { return refusal_asked_; }

  // A parameter or button id: a symbol of the description, its panel label
  // in any case ("add frame") or a number. An unknown name's error suggests
  // the nearest of kind.
  ActionError ParameterId(std::string_view text, ParameterNames kind, int32_t* id) const;
  // The description whose names set and press take: the loaded plug-in's,
  // or before a load the one beside the default library. None, with why,
  // when it cannot be read.
  std::optional<hostsim::DescriptionResource> NamesDescription(std::string* why) const;
  std::string SymbolOf(int32_t id) const;
  const hostsim::DescriptionParameter* DeclaredParameter(int32_t id) const;
  // What a symbol of the description that names no parameter stands for: "a
  // group of the panel", "the description's own id"; empty for any other id.
  std::string ValuelessElement(int32_t id) const;
  // An include list of the description: its symbol or its id.
  ActionError IncludeListId(std::string_view text, std::string_view what, int32_t* id) const;

  // ---- names ----
  // Creates the document, or selects it when it exists; later actions work in it.
  ActionError UseDocument(const std::string& name);
  ActionError Document(HostNode** document) const;
  ActionError CheckNewDocumentName(std::string_view name) const;
  // Names a document the host made (a loaded one); later actions work in it.
  // Memory that runs out leaves the names as they were.
  void NameDocument(const std::string& name, HostNode* document);
  // An object of the current document.
  ActionError Object(std::string_view name, HostNode** object) const;
  // Object names are unique within their document.
  ActionError CheckNewObjectName(const HostNode* document, std::string_view name) const;
  // Tag names are the current document's.
  ActionError CheckNewTagName(std::string_view name) const;
  ActionError Tag(std::string_view name, HostNode** tag) const;
  // The current document's tags, in object order.
  std::vector<HostNode*> Tags() const;
  // The names of the copies of object's tags, in their order: TAG.1 after
  // each tag, or .2, .3, ...: the first number no tag of the current
  // document has.
  std::vector<std::string> TagCopyNames(const HostNode* object) const;
  // Numbers the document's objects, and its tags, whose names repeat an
  // earlier one's or are empty, so that a script can reach each: a file made
  // by hand or by another tool may hold such names. Throws std::bad_alloc
  // when memory runs out (the fault point host_memory, once per name).
  void MakeNamesUnique(HostNode* document);

  // ---- files ----
  // Notes a file the run opened or wrote (the plug-in library, document
  // files), so that nothing the run ends with writes over it.
  void NoteFileUsed(const std::filesystem::path& path) { files_used_.insert(path); }
  const std::set<std::filesystem::path>& files_used() const { return files_used_; }

  // ---- showing the run ----
  // Marks the frames the host evaluates for the output, so that their
  // effects are shown frame by frame.
  const hostsim::FrameObserver& FrameMarker() const { return frame_marker_; }
  // The effects recorded until the next ShowNewEffects are a play's or a
  // render's.
  void BeginPlayback() { origin_ = EffectOrigin::kPlayback; }
  // The effects recorded until the next ShowNewEffects are an open's.
  void BeginOpen() { origin_ = EffectOrigin::kOpen; }
  // Shows the effects recorded since the last call.
  void ShowNewEffects();
  // Runs call, handing watch each effect it records as well as the output.
  void WatchEffects(const std::function<void(const hostsim::Effect&)>& watch,
                    const std::function<void()>& call);
  // Runs call with what it records kept from the output and the watch, but
  // for faults (breaches, criticals, failed allocations, fault points): a
  // look of the run's own that no line asked for.
  void RunUnshown(const std::function<void()>& call);
  // The effects of the call, then its answer.
  void ShowAnswer(std::string_view what, int32_t answer);
  void RequestQuit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

 private:
  ScriptOutput& output_;
  std::filesystem::path default_plugin_;
  std::unique_ptr<hostsim::Host> host_;
  bool plugin_open_ = false;
  bool shut_down_ = false;
  bool refusal_asked_ = false;
  std::optional<hostsim::DescriptionResource> description_;
  std::string description_error_;
  std::map<std::string, HostNodeRef, std::less<>> documents_;
  std::string current_document_;
  EffectOrigin origin_ = EffectOrigin::kAction;
  const std::function<void(const hostsim::Effect&)>* watch_ = nullptr;
  bool shown_ = true;
  hostsim::FrameObserver frame_marker_;
  bool quit_requested_ = false;
  std::set<std::filesystem::path> files_used_;
};

}  // namespace kestrove_cli

#endif
