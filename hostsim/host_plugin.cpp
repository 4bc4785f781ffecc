/*
 * Drives a plug-in library through its single entry point and keeps the calls in order: open,
 * load, start and messages, end, close. The lifecycle in HostState counts loads and remembers a
 * refusal, and Load, PluginMessage, Start and End consult it before they call the plug-in.
 * CallEntry asks only that a library is open. Shutdown runs the closing steps in the order they
 * depend on each other.
 */
#include "hostsim/host_plugin.h"

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/host_tables.h"
#include "hostsim/abi/tag_calls.h"
#include "hostsim/documents/file_replacement.h"

namespace hostsim {

HostPlugin::HostPlugin(HostState& state) : state_(state) {}

// Defined here, where TableBlock is complete. The header only declares it, and unique_ptr needs
// the whole type to delete it.
HostPlugin::~HostPlugin() = default;

HostOptions& HostPlugin::options() {
  return state_.options;
}

bool HostPlugin::OpenLibrary(const std::filesystem::path& path, std::string* error) {
  // Tested before the old library is closed, so a path refused here leaves that library open. When
  // Open itself fails below, the old one is already closed.
  if (PathHoldsNul(path, error)) return false;
  if (state_.library.IsOpen()) CloseLibrary();
  if (!state_.library.Open(path, state_.options, error)) return false;
  auto name = std::make_unique<HostFilename>();
  std::error_code absolute_error;
  name->path = std::filesystem::absolute(path, absolute_error);
  // The path as given stands in when no absolute one can be formed, so the plug-in still gets a
  // path.
  if (absolute_error) name->path = path;
  state_.library_path = state_.filenames.Add(std::move(name));
  // A new library arms Shutdown again after an earlier one has run.
  shut_down_ = false;
  return true;
}

const std::vector<std::string>& HostPlugin::LibraryLoadReport() const {
  return state_.library.load_report();
}

const std::vector<DataPages>& HostPlugin::ProtectedGlobalData() const {
  return state_.library.protected_pages();
}

int32_t HostPlugin::Load() {
  if (!state_.library.IsOpen()) {
    state_.Breach("load called with no library open");
    return HOST_ANSWER_UNKNOWN;
  }
  if (CalledNoMore("load")) return HOST_ANSWER_UNKNOWN;
  // The block is made once and kept for later loads. Fill runs at each load, so changed options
  // take effect at the next one.
  if (!tables_) tables_ = std::make_unique<TableBlock>();
  tables_->Fill(state_.options.interface_version, state_.options.short_table);
  state_.lifecycle.LoadCalled();
  void* path = state_.options.pass_library_path ? state_.library_path : nullptr;
  const int32_t answer = state_.library.CallEntry(HOST_ACTION_LOAD, tables_->block(), nullptr, path);
  if (answer == HOST_ANSWER_REFUSED) {
    state_.lifecycle.LoadRefused();
    state_.Message("the plug-in refused its load: the host calls it no more");
  }
  return answer;
}

bool HostPlugin::CalledNoMore(const char* action) {
  if (!state_.lifecycle.refused()) return false;
  state_.Message(std::string(action) + " not called: the plug-in refused its load");
  return true;
}

int32_t HostPlugin::PluginMessage(int32_t message_id, void* data) {
  if (CalledNoMore("plug-in message")) return HOST_ANSWER_UNKNOWN;
  // A message out of order is recorded and not delivered. Start and End differ: they record the
  // breach and still call the plug-in if it has a load.
  if (const std::string breach = state_.lifecycle.CheckPluginMessage(); !breach.empty()) {
    state_.Breach(breach);
    return HOST_ANSWER_UNKNOWN;
  }
  state_.lifecycle.PluginMessageCalled(message_id);
  // The id travels as the pointer's own value, not as an address to read. Going through intptr_t
  // widens it with its sign, so -1 stays -1.
  return state_.library.CallEntry(HOST_ACTION_PLUGIN_MESSAGE,
                                  reinterpret_cast<void*>(static_cast<intptr_t>(message_id)), data, nullptr);
}

int32_t HostPlugin::Start() {
  if (CalledNoMore("start")) return HOST_ANSWER_UNKNOWN;
  if (const std::string breach = state_.lifecycle.CheckStart(); !breach.empty()) {
    state_.Breach(breach);
    // Without a load the plug-in holds no tables; calling it would only crash.
    if (state_.lifecycle.loads() == 0) return HOST_ANSWER_FALSE;
  }
  return state_.library.CallEntry(HOST_ACTION_START, nullptr, nullptr, nullptr);
}

int32_t HostPlugin::End() {
  if (CalledNoMore("end")) return HOST_ANSWER_UNKNOWN;
  if (const std::string breach = state_.lifecycle.CheckEnd(state_.live_instances); !breach.empty()) {
    state_.Breach(breach);
    if (state_.lifecycle.loads() == 0) return HOST_ANSWER_FALSE;
  }
  const int32_t answer = state_.library.CallEntry(HOST_ACTION_END, nullptr, nullptr, nullptr);
  // Told only after the entry has returned, so the plug-in's end code runs while its load still
  // counts.
  state_.lifecycle.EndReturned();
  return answer;
}

int32_t HostPlugin::CallEntry(int32_t action, void* p1, void* p2, void* p3) {
  if (!state_.library.IsOpen()) {
    state_.Breach("entry called with no library open");
    return HOST_ANSWER_UNKNOWN;
  }
  return state_.library.CallEntry(action, p1, p2, p3);
}

void HostPlugin::CloseLibrary() {
  if (!state_.library.IsOpen()) return;
  // The breach is only recorded, and the library is closed all the same.
  if (const std::string breach = state_.lifecycle.CheckLibraryClose(); !breach.empty()) state_.Breach(breach);
  state_.library.Close();
  // The path object goes after the library, because the plug-in may have been given it at its
  // load.
  state_.filenames.Destroy(state_.library_path);
  state_.library_path = nullptr;
}

void HostPlugin::Shutdown() {
  if (shut_down_) return;
  // Set before the work starts, so a second call does nothing until OpenLibrary clears it.
  shut_down_ = true;
  if (state_.library.IsOpen()) {
    // Documents go first, while the library is still open, because deleting them releases tag
    // instances through the plug-in. The ends follow, since CheckEnd looks at the live instances.
    for (HostNode* document : state_.scene.Documents()) hostsim::DeleteNode(state_, document);
    while (state_.lifecycle.loads() > 0) End();
    CloseLibrary();
  }
  // Counted before Clear empties the scene. This part also runs when no library is open.
  if (const size_t pending = state_.scene.PendingTrackCount(); pending > 0) {
    state_.Message(IntegerText(static_cast<int64_t>(pending)) + " allocated tracks were never inserted");
  }
  state_.scene.Clear();
}

const RegisteredPlugin* HostPlugin::FindPlugin(int32_t id) const {
  return state_.plugins.Find(id);
}

std::vector<const RegisteredPlugin*> HostPlugin::Plugins() const {
  return state_.plugins.All();
}

DescriptionParseResult HostPlugin::ReadDescription(const std::filesystem::path& resources,
                                                   const std::string& name) {
  return ParseDescriptionResource(resources, name);
}

}  // namespace hostsim
