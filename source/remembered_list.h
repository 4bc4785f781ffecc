// One of the tag's include lists as the evaluation walks it: every entry is
// resolved once per evaluation and remembered weakly, so that an object that
// left the list goes back to the host's default and a deleted one is never
// written.
#ifndef KESTROVE_SOURCE_REMEMBERED_LIST_H
#define KESTROVE_SOURCE_REMEMBERED_LIST_H

#include "host/container.h"
#include "host/host_array.h"
#include "host/include_list.h"
#include "source/host_handles.h"
#include "source/visibility_settings.h"

// The entries of one evaluation; valid until the evaluation returns.
class ListEntries {
 public:
  ListEntries(const HostIncludeList* list, HostNode* document, int32_t count, const HostNodeRef* resolved,
              int64_t resolved_count)
      : list_(list),
        document_(document),
        count_(count),
        resolved_(resolved),
        resolved_count_(resolved_count) {}

  int32_t Count() const { return count_; }
  // The object of the entry at index; null for an empty or deleted entry.
  HostNode* ObjectAt(int64_t index) const;

 private:
  const HostIncludeList* list_;
  HostNode* document_;
  int32_t count_;
  const HostNodeRef* resolved_;
  int64_t resolved_count_;
};

class RememberedList {
 public:
  // id is the include list's parameter.
  explicit RememberedList(int32_t id) : id_(id) {}

  // This evaluation's entries; an object remembered from before that is no
  // longer anywhere in the list gets the default on the written
  // parameters first, unless it is unwritten: the tag's own object, which
  // no list writes, so that it keeps the mode the tag gave it. No
  // entries for a tag without the list.
  ListEntries Update(host::Container data, HostNode* document, HostHandles& handles,
                     const VisibilitySettings& settings, const HostNode* unwritten);
  // Changes whenever an update finds an entry other than the one remembered
  // at its index, a different count or the list gone or back, and at every
  // update that could not remember every entry: whoever keeps a conclusion
  // drawn from the entries can tell that it may be stale.
  uint64_t Revision() const { return revision_; }
  // Returns the remembered entries' storage to the host.
  void Release() { remembered_.Release(); }

 private:
  // list reads handle; count is the list's count as this evaluation read it.
  void ResetIfItLeft(const HostIncludeList* handle, const host::IncludeList& list, HostNode* document,
                     int32_t count, const HostNodeRef& was, HostHandles& handles,
                     const VisibilitySettings& settings, const HostNode* unwritten);

  int32_t id_;
  host::HostArray<HostNodeRef> remembered_;
  uint64_t revision_ = 0;
  // Whether the last update found the list.
  bool listed_ = false;
};

#endif
