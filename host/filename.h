// Host file names, owned for the life of the wrapper. A name the host could
// not make is null, and everything made from it is null too.
#ifndef KESTROVE_HOST_FILENAME_H
#define KESTROVE_HOST_FILENAME_H

#include "host/host_string.h"

namespace host {

// Builds paths step by step through the host's file name table, each step yielding a new name and
// leaving its inputs unchanged. Ownership can move but not be copied, so a single wrapper destroys
// each handle. Destruction also goes through the table, so no wrapper may outlive the end that
// balances the load.
class Filename {
 public:
  // Takes ownership; a name that someone else owns must go through Copy.
  explicit Filename(HostFilename* handle) : handle_(handle) {}
  ~Filename() { Tables()->filenames->destroy(handle_); }
  Filename(Filename&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Filename(const Filename&) = delete;
  Filename& operator=(const Filename&) = delete;

  static Filename Copy(const HostFilename* name) {
    return Filename(name ? Tables()->filenames->copy(name) : nullptr);
  }
  static Filename Relative(const char* text) {
    String component(text);
    return Filename(component.Handle() ? Tables()->filenames->relative(component.Handle()) : nullptr);
  }
  static Filename StartupFolder() { return Filename(Tables()->filenames->startup_folder()); }

  Filename Directory() const { return Filename(handle_ ? Tables()->filenames->directory(handle_) : nullptr); }
  Filename Join(const String& component) const {
    bool valid = handle_ && component.Handle();
    return Filename(valid ? Tables()->filenames->join(handle_, component.Handle()) : nullptr);
  }
  Filename Join(const char* component) const { return Join(String(component)); }
  // Folder /a/res and file /b/tool.txt give /a/res/tool.
  Filename JoinStemOf(const Filename& file) const {
    HostString* stem = file.handle_ ? Tables()->filenames->stem(file.handle_) : nullptr;
    Filename joined(handle_ && stem ? Tables()->filenames->join(handle_, stem) : nullptr);
    // The stem is owned here even when no join was made; null is ignored.
    Tables()->strings->destroy(stem);
    return joined;
  }
  // Two null names compare unequal.
  bool Equals(const Filename& other) const {
    return handle_ && other.handle_ && Tables()->filenames->equals(handle_, other.handle_) != 0;
  }

  // Borrowed: valid only while this wrapper holds it.
  const HostFilename* Handle() const { return handle_; }

 private:
  HostFilename* handle_;
};

}  // namespace host

#endif
