// The icon a plug-in hands over at registration.
#ifndef KESTROVE_HOST_ICON_H
#define KESTROVE_HOST_ICON_H

#include "host/host_string.h"

namespace host {

// A bitmap loaded from file in the resource folder, with scale stored under
// its scale setting; null when it cannot be made or loaded.
HostBitmap* LoadResourceIcon(const String& file, double scale);

void FreeIcon(HostBitmap* icon);

}  // namespace host

#endif
