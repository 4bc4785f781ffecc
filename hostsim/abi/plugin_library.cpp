#include "hostsim/abi/plugin_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace hostsim {

namespace {

constexpr const char* kEntryName = "c4d_main";

#if defined(_WIN32)
// The wide name: a path in the user's folders need not fit the ANSI code page.
void* OpenNative(const std::filesystem::path& path) {
  return LoadLibraryW(path.c_str());
}
void* FindNative(void* handle) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), kEntryName));
}
void CloseNative(void* handle) {
  FreeLibrary(static_cast<HMODULE>(handle));
}
std::string LoaderError() {
  const DWORD code = GetLastError();
  char text[256] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      code, 0, text, sizeof text, nullptr);
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  return (message.empty() ? "" : message + " ") + "(error " + std::to_string(code) + ")";
}
#else
void* OpenNative(const std::filesystem::path& path) {
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}
void* FindNative(void* handle) {
  return dlsym(handle, kEntryName);
}
void CloseNative(void* handle) {
  dlclose(handle);
}
std::string LoaderError() {
  const char* error = dlerror();
  return error != nullptr ? error : "unknown loader error";
}
#endif

}  // namespace

bool PluginLibrary::Open(const std::filesystem::path& path, std::string* error) {
  Close();
  void* handle = OpenNative(path);
  if (handle == nullptr) {
    if (error != nullptr) *error = "cannot open " + path.string() + ": " + LoaderError();
    return false;
  }
  void* entry = FindNative(handle);
  if (entry == nullptr) {
    if (error != nullptr) *error = path.string() + " exports no " + kEntryName;
    CloseNative(handle);
    return false;
  }
  handle_ = handle;
  entry_ = reinterpret_cast<HostEntryPoint>(entry);
  path_ = path;
  return true;
}

void PluginLibrary::Close() {
  if (handle_ == nullptr) return;
  CloseNative(handle_);
  handle_ = nullptr;
  entry_ = nullptr;
}

}  // namespace hostsim
