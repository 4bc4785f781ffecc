// Host values, owned for the life of the wrapper.
#ifndef KESTROVE_HOST_VALUE_H
#define KESTROVE_HOST_VALUE_H

#include "host/host_api.h"

namespace host {

class Value {
 public:
  static Value Empty() { return Value(Tables()->values->create()); }
  static Value Int32(int32_t value) { return Value(Tables()->values->create_int32(value)); }
  ~Value() { Tables()->values->destroy(handle_); }
  Value(Value&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;

  // 0 for a value of another type or one the host could not make.
  int32_t GetInt32() const { return handle_ ? Tables()->values->get_int32(handle_) : 0; }
  // 0/1 for a value of another type or one the host could not make.
  HostTime GetTime() const { return handle_ ? *Tables()->values->get_time(handle_) : HostTime{0.0, 1.0}; }

  HostValue* Handle() const { return handle_; }

 private:
  explicit Value(HostValue* handle) : handle_(handle) {}

  HostValue* handle_;
};

}  // namespace host

#endif
