#include "source/remembered_list.h"

#include "host/node.h"
#include "source/visibility_writes.h"

// An entry the host had no memory to remember is asked of the host again.
HostNode* ListEntries::ObjectAt(int64_t index) const {
  if (index < resolved_count_) return resolved_[index].node;
  return host::IncludeList(list_).ObjectAt(document_, static_cast<int32_t>(index));
}

// Each entry is resolved once: that one answer serves the check for objects
// that left, the remembered list and the writes. A remembered object that is
// no longer at its position is looked for in the whole list, whatever the
// counts.
ListEntries RememberedList::Update(host::Container data, HostNode* document, HostHandles& handles,
                                   const VisibilitySettings& settings, const HostNode* unwritten) {
  const HostIncludeList* handle = data.IncludeList(id_);
  if (!handle) {
    if (listed_) ++revision_;
    listed_ = false;
    return ListEntries(nullptr, document, 0, nullptr, 0);
  }
  if (!listed_) ++revision_;
  listed_ = true;
  const host::IncludeList list(handle);
  const int32_t count = list.Count();
  const int64_t before = remembered_.count;
  if (count != before) ++revision_;
  for (int64_t i = 0; i < before || i < count; ++i) {
    HostNodeRef now = {nullptr, 0};
    if (i < count) now = host::Reference(list.ObjectAt(document, static_cast<int32_t>(i)));
    if (i < before) {
      const HostNodeRef was = remembered_.items[i];
      if (i >= count || was.node != now.node || was.serial != now.serial) {
        ResetIfItLeft(handle, list, document, count, was, handles, settings, unwritten);
        ++revision_;
      }
      if (i < count) remembered_.items[i] = now;
    } else if (!remembered_.Append(now, __FILE__, __LINE__)) {
      ++revision_;
      return ListEntries(handle, document, count, remembered_.items, remembered_.count);
    }
  }
  remembered_.count = count;
  return ListEntries(handle, document, count, remembered_.items, count);
}

// The host answers a failed count, entry, position or library lookup as a
// true one can look (0, none, -1, no library): an object has left only when
// the list read again, through the library looked up again, has the same
// count and both readers find the object nowhere in it.
void RememberedList::ResetIfItLeft(const HostIncludeList* handle, const host::IncludeList& list,
                                   HostNode* document, int32_t count, const HostNodeRef& was,
                                   HostHandles& handles, const VisibilitySettings& settings,
                                   const HostNode* unwritten) {
  HostNode* remembered = host::Resolve(was);
  if (!remembered || remembered == unwritten) return;
  const host::IncludeList again(handle);
  if (again.Count() == count && list.PositionOf(document, remembered) == -1 &&
      again.PositionOf(document, remembered) == -1)
    WriteMode(handles, remembered, settings, HOST_SHOW_DEFAULT);
}
