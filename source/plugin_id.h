// The id the tag type registers under. Saved scenes name their tags by it,
// so it never changes; the tests, fuzzers and the benchmark take it from here.
#ifndef KESTROVE_SOURCE_PLUGIN_ID_H
#define KESTROVE_SOURCE_PLUGIN_ID_H

#include <stdint.h>

enum : int32_t { KESTROVE_PLUGIN_ID = 1039815 };

#endif
