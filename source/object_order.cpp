/*
 * Reads Order and the random pattern's Seed, passing a new tag's values as defaults.
 */
#include "source/object_order.h"

#include "res/description/kestrove.h"
#include "source/new_tag_values.h"

ObjectOrder ReadObjectOrder(host::Container data) {
  return {data.GetInt32(KESTROVE_ORDER, kNewTagOrder),
          data.GetInt32(KESTROVE_PATTERN_SEED, kNewTagPatternSeed)};
}
