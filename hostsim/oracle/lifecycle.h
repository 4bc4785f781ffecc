// The strict host's lifecycle rules: load before anything else, plug-in
// message 1 before start, ends balanced with loads, every tag instance
// released before the last end. Each check answers the breach, or "".
#ifndef KESTROVE_HOSTSIM_LIFECYCLE_H
#define KESTROVE_HOSTSIM_LIFECYCLE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/abi/entry_point.h"
#include "host/abi/tables.h"

namespace hostsim {

class Lifecycle {
 public:
  // The plug-in counts a load before it looks at it, so the host does too.
  void LoadCalled() { ++loads_; }
  // A plug-in that refused its load is taken as never loaded, and called no
  // more: no message, start, end or further load.
  void LoadRefused() {
    --loads_;
    refused_ = true;
  }
  bool refused() const { return refused_; }
  void EndReturned() {
    if (loads_ > 0) --loads_;
  }
  void PluginMessageCalled(int32_t id) {
    if (id == HOST_PLUGIN_MESSAGE_LOAD_RESOURCE) resource_message_sent_ = true;
  }

  int32_t loads() const { return loads_; }
  // The tables may be used from the first load call until the balancing end returns.
  bool TablesOpen() const { return loads_ > 0; }

  std::string CheckPluginMessage() const;
  std::string CheckStart() const;
  std::string CheckEnd(size_t live_instances) const;
  std::string CheckTagEntry() const;
  std::string CheckLibraryClose() const;

 private:
  int32_t loads_ = 0;
  bool resource_message_sent_ = false;
  bool refused_ = false;
};

}  // namespace hostsim

#endif
