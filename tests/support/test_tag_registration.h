// The registration of a small test plug-in's one tag type, which the
// plug-ins written for the host's tests share.
#ifndef KESTROVE_TESTS_SUPPORT_TEST_TAG_REGISTRATION_H
#define KESTROVE_TESTS_SUPPORT_TEST_TAG_REGISTRATION_H

#include <cstdint>

#include "host/abi/entry_point.h"
#include "host/abi/tag_record.h"

namespace kestrove_test {

// Registers the tag type id named name with the record's entries through the
// tables kept at load; the start action's answer, 1 when the host took it.
inline int32_t RegisterTestTag(const HostTables* tables, int32_t id, const char* name, HostTagRecord record) {
  HostString* shown_name = tables->strings->create(name);
  const int32_t registered = tables->registry->register_plugin(HOST_API_VERSION, HOST_PLUGIN_TYPE_TAG, id,
                                                               shown_name, &record, sizeof record);
  tables->strings->destroy(shown_name);
  return registered != 0 ? 1 : 0;
}

}  // namespace kestrove_test

#endif
