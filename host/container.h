// A view of a host parameter container; the host owns it. A null container
// reads as defaults and ignores writes.
#ifndef KESTROVE_HOST_CONTAINER_H
#define KESTROVE_HOST_CONTAINER_H

#include "host/host_string.h"

namespace host {

class Container {
 public:
  explicit Container(HostContainer* handle = nullptr) : handle_(handle) {}

  explicit operator bool() const { return handle_ != nullptr; }

  int32_t GetInt32(int32_t id, int32_t fallback = 0) const {
    return handle_ ? Tables()->containers->get_int32(handle_, id, fallback) : fallback;
  }
  void SetInt32(int32_t id, int32_t value) const {
    if (handle_) Tables()->containers->set_int32(handle_, id, value);
  }
  void SetString(int32_t id, const String& value) const {
    if (handle_ && value.Handle()) Tables()->containers->set_string(handle_, id, value.Handle());
  }
  Container SubContainer(int32_t id) const {
    return Container(handle_ ? Tables()->containers->get_container(handle_, id) : nullptr);
  }
  const HostIncludeList* IncludeList(int32_t id) const {
    return handle_ ? Tables()->containers->get_include_list(handle_, id) : nullptr;
  }

 private:
  HostContainer* handle_;
};

}  // namespace host

#endif
