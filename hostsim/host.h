// The stand-in host: loads the plug-in library, hands it the host's tables,
// keeps the scene, and plays the host's part in every call. Tests drive it
// through this class and read what happened from effects(). Its facade is
// split by concern, a header each: the plug-in (host_plugin.h), the scene
// and its nodes (host_scene.h), playback (host_playback.h), documents and
// files (host_documents.h), and what it observed (host_observation.h); code
// that needs one concern includes that header and takes that part.
//
// One Host may live per process at a time: the C tables find it through a
// process-wide pointer.
#ifndef KESTROVE_HOSTSIM_HOST_H
#define KESTROVE_HOSTSIM_HOST_H

#include <memory>

#include "hostsim/abi/host_options.h"
#include "hostsim/host_documents.h"
#include "hostsim/host_observation.h"
#include "hostsim/host_playback.h"
#include "hostsim/host_plugin.h"
#include "hostsim/host_scene.h"

namespace hostsim {

struct HostState;

// The state every part of the facade works on, made before them and
// destroyed after them.
class OwnedHostState {
 protected:
  explicit OwnedHostState(HostOptions options);
  ~OwnedHostState();
  std::unique_ptr<HostState> owned_state_;
};

class Host : private OwnedHostState,
             public HostPlugin,
             public HostScene,
             public HostPlayback,
             public HostDocuments,
             public HostObservation {
 public:
  explicit Host(HostOptions options = {});
  // Shuts down (see Shutdown) if that has not happened.
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
};

}  // namespace hostsim

#endif
