#include "hostsim/abi/host_state.h"

#include <cstdio>
#include <cstdlib>

namespace hostsim {

namespace {

HostState* current_state = nullptr;

}  // namespace

HostState::HostState(HostOptions host_options) : options(std::move(host_options)) {
  if (options.startup_folder.empty()) options.startup_folder = std::filesystem::current_path();
}

void HostState::Breach(const std::string& text) {
  Effect effect;
  effect.kind = EffectKind::kBreach;
  effect.text = text;
  effects.Record(std::move(effect));
}

void HostState::Message(const std::string& text) {
  Effect effect;
  effect.kind = EffectKind::kHostMessage;
  effect.text = text;
  effects.Record(std::move(effect));
}

bool HostState::Fails(FaultPoint point) {
  if (!faults.Hit(point)) return false;
  Effect effect;
  effect.kind = EffectKind::kFaultInjected;
  effect.node = std::string(FaultPointName(point));
  effect.number = faults.Calls(point);
  effects.Record(std::move(effect));
  return true;
}

void HostState::RecordWrite(const HostNode& node, int32_t id, const Datum& value, const char* route) {
  Effect effect;
  effect.kind = EffectKind::kParameterWrite;
  effect.node = node.name;
  if (node.document != nullptr) effect.document = node.document->name;
  effect.id = id;
  effect.value = value;
  effect.text = route;
  effects.Record(std::move(effect));
}

HostState& CurrentHostState() {
  if (current_state == nullptr) {
    std::fputs("hostsim: a host table was called while no host lives\n", stderr);
    std::abort();
  }
  return *current_state;
}

void SetCurrentHostState(HostState* state) {
  if (state != nullptr && current_state != nullptr) {
    std::fputs("hostsim: only one host may live in a process\n", stderr);
    std::abort();
  }
  current_state = state;
}

}  // namespace hostsim
