// Parameter ids and values that the plug-in makes once and keeps across the
// host's calls: the host lets either live until the plug-in destroys it. A
// make that the host refuses is tried again at the next use, so one failed
// answer costs one use and nothing later.
#ifndef KESTROVE_HOST_KEPT_HANDLES_H
#define KESTROVE_HOST_KEPT_HANDLES_H

#include "host/host_api.h"

namespace host {

// A one-level id (data type and creator 0), made at its first use.
class KeptParamId {
 public:
  explicit KeptParamId(int32_t id) : id_(id) {}
  ~KeptParamId() {
    if (handle_) library_->id_destroy(handle_);
  }
  KeptParamId(const KeptParamId&) = delete;
  KeptParamId& operator=(const KeptParamId&) = delete;

  // Null while the host makes none.
  const HostParamId* Handle() {
    if (!handle_) {
      library_ = DescriptionLibrary();
      handle_ = library_ ? library_->id_create(id_, HOST_DATA_TYPE_ANY, 0) : nullptr;
    }
    return handle_;
  }

 private:
  int32_t id_;
  const HostDescriptionLibrary* library_ = nullptr;
  HostParamId* handle_ = nullptr;
};

// A value holding one integer, or an empty one to read into, made at its
// first use.
class KeptValue {
 public:
  static KeptValue Empty() { return KeptValue(false, 0); }
  static KeptValue Int32(int32_t value) { return KeptValue(true, value); }
  ~KeptValue() { Tables()->values->destroy(handle_); }
  KeptValue(KeptValue&& other) noexcept
      : holds_integer_(other.holds_integer_), integer_(other.integer_), handle_(other.handle_) {
    other.handle_ = nullptr;
  }
  KeptValue(const KeptValue&) = delete;
  KeptValue& operator=(const KeptValue&) = delete;

  // Null while the host makes none.
  HostValue* Handle() {
    if (!handle_)
      handle_ = holds_integer_ ? Tables()->values->create_int32(integer_) : Tables()->values->create();
    return handle_;
  }

 private:
  KeptValue(bool holds_integer, int32_t integer) : holds_integer_(holds_integer), integer_(integer) {}

  bool holds_integer_;
  int32_t integer_;
  HostValue* handle_ = nullptr;
};

}  // namespace host

#endif
