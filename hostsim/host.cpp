/*
 * Builds the shared state before the facade parts that hold references to it, and publishes it
 * process-wide.
 */
#include "hostsim/host.h"

#include "hostsim/abi/host_state.h"

namespace hostsim {

OwnedHostState::OwnedHostState(HostOptions options)
    : owned_state_(std::make_unique<HostState>(std::move(options))) {}

OwnedHostState::~OwnedHostState() = default;

Host::Host(HostOptions options)
    : OwnedHostState(std::move(options)),
      HostPlugin(*owned_state_),
      HostScene(*owned_state_),
      HostPlayback(*owned_state_),
      HostDocuments(*owned_state_),
      HostObservation(*owned_state_) {
  SetCurrentHostState(owned_state_.get());
}

Host::~Host() {
  // Shutdown comes first: the C tables find the state through this pointer.
  Shutdown();
  SetCurrentHostState(nullptr);
}

}  // namespace hostsim
