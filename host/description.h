// The description the host is building for a node's attribute panel.
#ifndef KESTROVE_HOST_DESCRIPTION_H
#define KESTROVE_HOST_DESCRIPTION_H

#include "host/container.h"
#include "host/param_id.h"

namespace host {

// Loads the description registered for type_id into description.
inline bool LoadDescription(HostDescription* description, int32_t type_id) {
  const HostDescriptionLibrary* library = DescriptionLibrary();
  return library && description && library->load(description, type_id) != 0;
}

// The single parameter the host asks for, or null when it builds the whole description.
inline const HostParamId* SingleRequestedId(HostDescription* description) {
  const HostDescriptionLibrary* library = DescriptionLibrary();
  return library && description ? library->single_requested(description) : nullptr;
}

// The settings container of a parameter of the description, or a null container.
inline Container ParameterSettings(HostDescription* description, const ParamId& id) {
  const HostDescriptionLibrary* library = DescriptionLibrary();
  if (!library || !description || !id.Handle()) return Container();
  return Container(library->parameter_settings(description, id.Handle()));
}

}  // namespace host

#endif
