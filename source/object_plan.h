// The object plan: the objects the evaluation and the bake give modes to
// besides the tag's object, and how each follows it. The place rule lives
// here alone: each object that exists, once, never the tag's own; a listed
// object's place counts only those, in the order Order gives them.
#ifndef KESTROVE_SOURCE_OBJECT_PLAN_H
#define KESTROVE_SOURCE_OBJECT_PLAN_H

#include "host/host_array.h"
#include "source/listed_object_delay.h"
#include "source/object_order.h"
#include "source/object_set.h"

struct PlanRow {
  HostNode* object;
  // From 1 among the listed objects; 0 for an opposite object.
  int64_t place;
  // The frames it lags behind the tag's object: place times the delay.
  int64_t offset;
  // An opposite object: the tag object's modes swapped.
  bool opposite;
};

class ObjectPlan {
 public:
  ~ObjectPlan() { Release(); }

  // The rows of listed in list order, then those of opposite, for the tag's
  // object, delay and order. Entries has Count() and ObjectAt(index), null
  // for an empty or deleted entry. False, with no rows, when the host has no
  // memory.
  template <class Listed, class Opposite>
  bool Make(const Listed& listed, const Opposite& opposite, const HostNode* object, int32_t delay,
            const ObjectOrder& order) {
    rows_.Clear();
    ObjectSet seen;
    if (AddRows(listed, object, delay, false, seen)) {
      const int64_t listed_rows = rows_.count;
      order.Apply(listed_rows, [this](int64_t i) -> int64_t& { return rows_.items[i].place; });
      for (int64_t i = 0; i < listed_rows; ++i)
        rows_.items[i].offset = DelayOffset(rows_.items[i].place, delay);
      if (AddRows(opposite, object, 0, true, seen)) return true;
    }
    rows_.Clear();
    return false;
  }

  int64_t Count() const { return rows_.count; }
  const PlanRow& At(int64_t index) const { return rows_.items[index]; }
  // Returns the storage to the host.
  void Release() { rows_.Release(); }

 private:
  template <class Entries>
  bool AddRows(const Entries& entries, const HostNode* object, int32_t delay, bool opposite,
               ObjectSet& seen) {
    if (entries.Count() == 0) return true;
    if (!seen.Reset(entries.Count()) || !rows_.Reserve(rows_.count + entries.Count(), __FILE__, __LINE__))
      return false;
    int64_t place = 0;
    for (int64_t i = 0; i < entries.Count(); ++i) {
      HostNode* entry = entries.ObjectAt(i);
      if (!entry || entry == object || !seen.Insert(entry)) continue;
      const int64_t row_place = opposite ? 0 : ++place;
      rows_.items[rows_.count++] = {entry, row_place, DelayOffset(row_place, delay), opposite};
    }
    return true;
  }

  host::HostArray<PlanRow> rows_;
};

#endif
