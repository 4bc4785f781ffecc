// An include list read through the host's include-list library, which is
// looked up once, when the reader is made. Without the library a list is
// empty and finds nothing.
#ifndef KESTROVE_HOST_INCLUDE_LIST_H
#define KESTROVE_HOST_INCLUDE_LIST_H

#include "host/host_api.h"

namespace host {

class IncludeList {
 public:
  explicit IncludeList(const HostIncludeList* list) : list_(list), library_(IncludeListLibrary()) {}

  // False when the host has no include-list library: nothing can be read.
  bool Readable() const { return library_ != nullptr; }
  int32_t Count() const { return library_ ? library_->count(list_) : 0; }
  // The object at index, resolved in document; null for an empty or deleted entry.
  HostNode* ObjectAt(HostNode* document, int32_t index) const {
    return library_ ? library_->object_at(list_, document, index) : nullptr;
  }
  // The position of object in the list, or -1.
  int32_t PositionOf(HostNode* document, const HostNode* object) const {
    return library_ ? library_->position_of(list_, document, object) : -1;
  }

 private:
  const HostIncludeList* list_;
  const HostIncludeListLibrary* library_;
};

}  // namespace host

#endif
