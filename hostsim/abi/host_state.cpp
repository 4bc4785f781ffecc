/*
 * Logs a host's breaches, messages, injected faults and parameter writes in its one effect log,
 * and keeps the process-wide pointer through which the C tables find that host. The pointer must
 * be set before a table is called, since a call without it aborts.
 */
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
  effects.Record(hostsim::Breach{text});
}

void HostState::Message(const std::string& text) {
  effects.Record(HostMessage{text});
}

bool HostState::Fails(FaultPoint point) {
  if (!faults.Hit(point)) return false;
  effects.Record(FaultInjected{point, faults.Calls(point)});
  return true;
}

void HostState::RecordWrite(const HostNode& node, int32_t id, const Datum& value, WriteRoute route) {
  effects.Record(
      ParameterWrite{node.name, node.document != nullptr ? node.document->name : "", id, value, route});
}

HostState& CurrentHostState() {
  if (current_state == nullptr) {
    std::fputs("hostsim: a host table was called while no host lives\n", stderr);
    std::abort();
  }
  return *current_state;
}

// Null clears the slot. Setting a state over one already set aborts, even for the same state, so
// the slot must be cleared before the next host takes it.
void SetCurrentHostState(HostState* state) {
  if (state != nullptr && current_state != nullptr) {
    std::fputs("hostsim: only one host may live in a process\n", stderr);
    std::abort();
  }
  current_state = state;
}

}  // namespace hostsim
