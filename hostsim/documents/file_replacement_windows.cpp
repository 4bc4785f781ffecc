// File replacement with the Windows calls: CreateFileW with CREATE_NEW (a
// link at the name is the name taken, not followed), WriteFile,
// FlushFileBuffers, MoveFileExW with MOVEFILE_WRITE_THROUGH, which returns
// once the move is on the disk: there is no folder to flush after it.
// Windows keeps no mode bits: the new file takes its folder's permissions,
// as any new file there does.
#include <windows.h>

#include <algorithm>
#include <string>

#include "hostsim/documents/file_replacement.h"

namespace hostsim {

namespace {

// Names tried before giving up: only a folder that holds files of our names
// in great number, or an attacker who guesses them, could take them all.
constexpr int kNameAttempts = 100;

// The system's text for an error code, without its closing full stop.
std::string SystemWord(DWORD code) {
  char text[512] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                text, sizeof(text), nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == '.'))
    --length;
  if (length == 0) return "Windows error " + std::to_string(code);
  return std::string(text, length);
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// The file a replacement made, and only it: the name it created is removed
// again unless the file took the path's place.
class NewFile {
 public:
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    Close();
    if (!name_.empty()) DeleteFileW(name_.c_str());
  }

  // False, with the last error, when no new file can be made beside path.
  bool Create(const std::filesystem::path& path) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      const std::filesystem::path name = FreshNameBeside(path);
      handle_ = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (handle_ != INVALID_HANDLE_VALUE) {
        name_ = name;
        return true;
      }
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
  }

  bool Write(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
      DWORD written = 0;
      const DWORD size = static_cast<DWORD>(std::min<size_t>(bytes.size(), MAXDWORD));
      if (!WriteFile(handle_, bytes.data(), size, &written, nullptr)) return false;
      bytes = bytes.subspan(written);
    }
    return true;
  }

  bool Flush() { return FlushFileBuffers(handle_) != 0; }

  bool Close() {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    const bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

  // At the path now: it stays.
  void Renamed() { name_.clear(); }

  const std::filesystem::path& name() const { return name_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::filesystem::path name_;
};

}  // namespace

FileReplacement ReplaceFileWhole(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                 const std::function<bool()>& step_fails) {
  // An injected failure is what a lost drive answers.
  const auto fails = [&] {
    if (!step_fails || !step_fails()) return false;
    SetLastError(ERROR_WRITE_FAULT);
    return true;
  };
  const auto not_written = [](const char* what) {
    const DWORD error = GetLastError();
    return FileReplacement{FileReplacementOutcome::kNotWritten,
                           std::string(what) + " (" + SystemWord(error) + ")"};
  };
  NewFile file;
  if (!file.Create(path)) {
    const DWORD error = GetLastError();
    return {FileReplacementOutcome::kNotWritten,
            "cannot create a new file in " + FolderOf(path).string() + " (" + SystemWord(error) + ")"};
  }
  for (size_t at = 0; at < bytes.size(); at += kReplacementChunk) {
    if (fails() || !file.Write(bytes.subspan(at, std::min(kReplacementChunk, bytes.size() - at))))
      return not_written("cannot write the new file");
  }
  if (fails() || !file.Flush() || !file.Close()) return not_written("cannot flush the new file to the disk");
  if (fails() ||
      !MoveFileExW(file.name().c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return not_written("cannot put the new file in its place");
  file.Renamed();
  return {};
}

bool CanReplaceFile(const std::filesystem::path& path, std::string* reason) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    *reason = "it is a folder";
    return false;
  }
  NewFile probe;
  if (probe.Create(path)) return true;
  const DWORD error = GetLastError();
  *reason = "cannot create a new file in " + FolderOf(path).string() + " (" + SystemWord(error) + ")";
  return false;
}

}  // namespace hostsim
