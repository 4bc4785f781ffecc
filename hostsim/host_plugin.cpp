#include "hostsim/host_plugin.h"

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/host_tables.h"
#include "hostsim/abi/tag_calls.h"
#include "hostsim/documents/file_replacement.h"

namespace hostsim {

HostPlugin::HostPlugin(HostState& state) : state_(state) {}

HostPlugin::~HostPlugin() = default;

HostOptions& HostPlugin::options() {
  return state_.options;
}

bool HostPlugin::OpenLibrary(const std::filesystem::path& path, std::string* error) {
  HostState& s = state_;
  if (PathHoldsNul(path, error)) return false;
  if (s.library.IsOpen()) CloseLibrary();
  if (!s.library.Open(path, s.options, error)) return false;
  auto name = std::make_unique<HostFilename>();
  std::error_code absolute_error;
  name->path = std::filesystem::absolute(path, absolute_error);
  if (absolute_error) name->path = path;
  s.library_path = s.filenames.Add(std::move(name));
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
  HostState& s = state_;
  if (!s.library.IsOpen()) {
    s.Breach("load called with no library open");
    return HOST_ANSWER_UNKNOWN;
  }
  if (CalledNoMore("load")) return HOST_ANSWER_UNKNOWN;
  if (!tables_) tables_ = std::make_unique<TableBlock>();
  tables_->Fill(s.options.interface_version, s.options.short_table);
  s.lifecycle.LoadCalled();
  void* path = s.options.pass_library_path ? s.library_path : nullptr;
  const int32_t answer = s.library.CallEntry(HOST_ACTION_LOAD, tables_->block(), nullptr, path);
  if (answer == HOST_ANSWER_REFUSED) {
    s.lifecycle.LoadRefused();
    s.Message("the plug-in refused its load: the host calls it no more");
  }
  return answer;
}

bool HostPlugin::CalledNoMore(const char* action) {
  if (!state_.lifecycle.refused()) return false;
  state_.Message(std::string(action) + " not called: the plug-in refused its load");
  return true;
}

int32_t HostPlugin::PluginMessage(int32_t message_id, void* data) {
  HostState& s = state_;
  if (CalledNoMore("plug-in message")) return HOST_ANSWER_UNKNOWN;
  if (const std::string breach = s.lifecycle.CheckPluginMessage(); !breach.empty()) {
    s.Breach(breach);
    return HOST_ANSWER_UNKNOWN;
  }
  s.lifecycle.PluginMessageCalled(message_id);
  return s.library.CallEntry(HOST_ACTION_PLUGIN_MESSAGE,
                             reinterpret_cast<void*>(static_cast<intptr_t>(message_id)), data, nullptr);
}

int32_t HostPlugin::Start() {
  HostState& s = state_;
  if (CalledNoMore("start")) return HOST_ANSWER_UNKNOWN;
  if (const std::string breach = s.lifecycle.CheckStart(); !breach.empty()) {
    s.Breach(breach);
    // Without a load the plug-in holds no tables; calling it would only crash.
    if (s.lifecycle.loads() == 0) return HOST_ANSWER_FALSE;
  }
  return s.library.CallEntry(HOST_ACTION_START, nullptr, nullptr, nullptr);
}

int32_t HostPlugin::End() {
  HostState& s = state_;
  if (CalledNoMore("end")) return HOST_ANSWER_UNKNOWN;
  if (const std::string breach = s.lifecycle.CheckEnd(s.live_instances); !breach.empty()) {
    s.Breach(breach);
    if (s.lifecycle.loads() == 0) return HOST_ANSWER_FALSE;
  }
  const int32_t answer = s.library.CallEntry(HOST_ACTION_END, nullptr, nullptr, nullptr);
  s.lifecycle.EndReturned();
  return answer;
}

int32_t HostPlugin::CallEntry(int32_t action, void* p1, void* p2, void* p3) {
  HostState& s = state_;
  if (!s.library.IsOpen()) {
    s.Breach("entry called with no library open");
    return HOST_ANSWER_UNKNOWN;
  }
  return s.library.CallEntry(action, p1, p2, p3);
}

void HostPlugin::CloseLibrary() {
  HostState& s = state_;
  if (!s.library.IsOpen()) return;
  if (const std::string breach = s.lifecycle.CheckLibraryClose(); !breach.empty()) s.Breach(breach);
  s.library.Close();
  s.filenames.Destroy(s.library_path);
  s.library_path = nullptr;
}

void HostPlugin::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  HostState& s = state_;
  if (s.library.IsOpen()) {
    for (HostNode* document : s.scene.Documents()) hostsim::DeleteNode(s, document);
    while (s.lifecycle.loads() > 0) End();
    CloseLibrary();
  }
  if (const size_t pending = s.scene.PendingTrackCount(); pending > 0) {
    s.Message(IntegerText(static_cast<int64_t>(pending)) + " allocated tracks were never inserted");
  }
  s.scene.Clear();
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
