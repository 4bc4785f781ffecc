// Host strings, owned for the life of the wrapper, and the console.
#ifndef KESTROVE_HOST_HOST_STRING_H
#define KESTROVE_HOST_HOST_STRING_H

#include "host/host_api.h"

namespace host {

class String {
 public:
  explicit String(const char* text) : handle_(Tables()->strings->create(text)), empty_(text[0] == '\0') {}
  ~String() { Tables()->strings->destroy(handle_); }
  String(const String&) = delete;
  String& operator=(const String&) = delete;

  // The host's text for a number: the value only, no width or fill.
  static String FromInt64(int64_t value) { return String(Tables()->strings->from_int64(value)); }

  // Appends tail; nothing happens when either string could not be made.
  void Append(const String& tail) {
    if (handle_ && tail.handle_) Tables()->strings->append(handle_, tail.handle_);
  }

  const HostString* Handle() const { return handle_; }
  bool IsEmpty() const { return empty_; }

 private:
  explicit String(HostString* handle) : handle_(handle), empty_(false) {}

  HostString* handle_;
  bool empty_;
};

// One line on the host's console; a string the host could not make prints nothing.
inline void PrintLine(const String& line) {
  if (line.Handle()) Tables()->console->print_line(line.Handle());
}

}  // namespace host

#endif
