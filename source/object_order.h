// The Order control: which object of Objects takes place 1, 2, ... under
// Delay per object. Random is a Fisher-Yates shuffle of the places drawn
// from Seed, the same generator as the random pattern, so that a seed gives
// the same order in every build and host.
#ifndef KESTROVE_SOURCE_OBJECT_ORDER_H
#define KESTROVE_SOURCE_OBJECT_ORDER_H

#include <stdint.h>

#include "host/container.h"
#include "source/split_mix.h"

// The entries of the Order drop-down.
inline constexpr int32_t kOrderListOrder = 0;
inline constexpr int32_t kOrderReverse = 1;
inline constexpr int32_t kOrderRandom = 2;

struct ObjectOrder {
  // An entry of the drop-down; a value that names none counts as List order.
  int32_t order;
  int32_t seed;

  // Takes place(0) .. place(count - 1), the places 1 .. count in list
  // order, to this order's places.
  template <class Place>
  void Apply(int64_t count, Place place) const {
    if (order == kOrderReverse) {
      for (int64_t i = 0; i < count; ++i) place(i) = count - i;
    } else if (order == kOrderRandom) {
      SplitMix generator(seed);
      for (int64_t i = count - 1; i > 0; --i) {
        const int64_t j = static_cast<int64_t>(generator.Below(static_cast<uint64_t>(i) + 1));
        const int64_t swapped = place(i);
        place(i) = place(j);
        place(j) = swapped;
      }
    }
  }

  bool operator==(const ObjectOrder&) const = default;
};

// From the tag's container, data.
ObjectOrder ReadObjectOrder(host::Container data);

#endif
