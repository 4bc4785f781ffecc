/*
 * Words the breach, if there is one, from the count of open loads and the flag for plug-in message
 * 1, without changing either.
 */
#include "hostsim/oracle/lifecycle.h"

#include "hostsim/scene/datum.h"

namespace hostsim {

std::string Lifecycle::CheckPluginMessage() const {
  return loads_ == 0 ? "plug-in message sent before a load" : "";
}

std::string Lifecycle::CheckStart() const {
  if (loads_ == 0) return "start called before a load";
  if (!resource_message_sent_) return "start called before plug-in message 1";
  return "";
}

std::string Lifecycle::CheckEnd(size_t live_instances) const {
  if (loads_ == 0) return "end called without a load to balance";
  // Only the end that balances the last load needs all instances released; with two loads open it
  // passes. The count must still include the load being ended, so this runs before EndReturned.
  if (loads_ == 1 && live_instances > 0) {
    return "the last end came with " + IntegerText(static_cast<int64_t>(live_instances)) +
           " tag instances unreleased";
  }
  return "";
}

std::string Lifecycle::CheckTagEntry() const {
  return loads_ == 0 ? "tag entry called while the library is not loaded" : "";
}

std::string Lifecycle::CheckLibraryClose() const {
  return loads_ > 0 ? "library unloaded with " + IntegerText(loads_) + " loads not ended" : "";
}

}  // namespace hostsim
