// Everything one host holds, shared by the facade (host.h) and the C tables
// (host_tables.cpp). The C tables reach it through CurrentHostState(): one
// live host per process.
#ifndef KESTROVE_HOSTSIM_HOST_STATE_H
#define KESTROVE_HOSTSIM_HOST_STATE_H

#include <cstddef>
#include <string>

#include "hostsim/abi/host_options.h"
#include "hostsim/abi/plugin_library.h"
#include "hostsim/abi/plugin_registry.h"
#include "hostsim/oracle/allocator.h"
#include "hostsim/oracle/effects.h"
#include "hostsim/oracle/fault_points.h"
#include "hostsim/oracle/lifecycle.h"
#include "hostsim/resources/bitmaps_and_resources.h"
#include "hostsim/scene/descriptions.h"
#include "hostsim/scene/live_registry.h"
#include "hostsim/scene/scene.h"
#include "hostsim/scene/streams.h"
#include "hostsim/scene/strings_and_names.h"
#include "hostsim/scene/values.h"

namespace hostsim {

struct HostState {
  explicit HostState(HostOptions host_options);

  // Records a breach of the host's rules; the caller then answers its failure value.
  void Breach(const std::string& text);
  void Message(const std::string& text);
  // Counts a call of point; when it is to fail, records that and answers true.
  bool Fails(FaultPoint point);
  // Node parameter writes; the route says who wrote.
  void RecordWrite(const HostNode& node, int32_t id, const Datum& value, WriteRoute route);

  HostOptions options;
  EffectLog effects;
  FaultPoints faults;
  TaggedAllocator allocator{faults, effects};
  Lifecycle lifecycle;

  OwnedHandles<HostString> strings;
  OwnedHandles<HostFilename> filenames;
  OwnedHandles<HostValue> values;
  OwnedHandles<HostParamId> param_ids;
  OwnedHandles<HostBitmap> bitmaps;
  OwnedHandles<HostResource> resources;

  Scene scene;
  DescriptionRegistry descriptions;
  // The description under construction while a description hook runs.
  HostDescription* building_description = nullptr;
  // The stream of the read or write entry that runs.
  HostStream* active_stream = nullptr;
  PluginRegistry plugins;
  PluginLibrary library;
  HostFilename* library_path = nullptr;  // host-owned, in filenames

  size_t live_instances = 0;
};

// The live host's state; aborts with a message when no host lives.
HostState& CurrentHostState();
void SetCurrentHostState(HostState* state);

}  // namespace hostsim

#endif
