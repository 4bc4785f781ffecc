// File replacement with the Windows calls: the path examined through a handle
// (GetFileType, GetFileInformationByHandle, and GetFinalPathNameByHandleW for
// where a link leads), the temporary made with CreateFileW and CREATE_NEW (a
// link at the name is the name taken, not followed) and no sharing, so that
// no other process opens it while it is written, WriteFile,
// FlushFileBuffers, MoveFileExW with MOVEFILE_WRITE_THROUGH, which returns
// once the move is on the disk: there is no folder to flush after it.
// Windows keeps no mode bits: the new file takes its folder's permissions,
// as any new file there does, and no owner or attributes are carried over.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hostsim/documents/file_replacement.h"

namespace hostsim {

namespace {

// Names tried before giving up: only a folder that holds files of our names
// in great number, or an attacker who guesses them, could take them all.
constexpr int kNameAttempts = 100;
// The longest name (in UTF-16 units) a folder of NTFS or FAT takes.
constexpr size_t kNameMax = 255;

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

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Where the bytes for path go (the path, or the file its link leads to), or
// false with what path is (a clause about it) when the replacement refuses it.
bool Examine(const std::filesystem::path& path, const ReplacementRules& rules, std::filesystem::path* target,
             std::string* refusal) {
  *target = path;
  if (path.empty()) {
    *refusal = "it is an empty path";
    return false;
  }
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) && !path.filename().empty())
      return true;  // a new file
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      *refusal = "it names a folder that is not there";
      return false;
    }
    *refusal = "it cannot be examined (" + SystemWord(error) + ")";
    return false;
  }
  const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const std::string is = link ? "it is a link to " : "it is ";
  const Handle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    *refusal = link && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                   ? "it is a link to a file that does not exist"
                   : "it cannot be examined (" + SystemWord(error) + ")";
    return false;
  }
  const DWORD type = GetFileType(file.get());
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    *refusal = is + (type == FILE_TYPE_CHAR ? "a character device" : "a pipe");
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file.get(), &information)) {
    *refusal = "it cannot be examined (" + SystemWord(GetLastError()) + ")";
    return false;
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *refusal = is + "a folder";
    return false;
  }
  if (link) {
    std::vector<wchar_t> name(32768);
    const DWORD length = GetFinalPathNameByHandleW(file.get(), name.data(), static_cast<DWORD>(name.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= name.size()) {
      *refusal = "it is a link to a file that has no name the host can reach";
      return false;
    }
    *target = std::filesystem::path(std::wstring(name.data(), length));
  }
  const std::string subject = link ? "it is a link to " + target->string() + ", which" : "it";
  if (rules.refuse_read_only && (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    *refusal =
        subject + " is read-only (its read-only attribute is set): clear it first, or save to another path";
    return false;
  }
  if (rules.refuse_other_links && information.nNumberOfLinks > 1) {
    const DWORD others = information.nNumberOfLinks - 1;
    *refusal = OtherLinksRefusal(subject, others);
    return false;
  }
  return true;
}

// The file a replacement made, and only it: the name it created is removed
// again unless the file took the path's place. It is open without sharing
// while it is written: no other process can read it or remove it then.
class NewFile {
 public:
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    Close();
    if (!name_.empty()) DeleteFileW(name_.c_str());
  }

  // False, with the last error, when no new file can be made beside target.
  bool Create(const std::filesystem::path& target) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      const std::filesystem::path name = TemporaryNameBeside(target, GetCurrentProcessId(), kNameMax);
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

// Whether a process of that id runs (one the system does not let this one
// look at is taken to run).
bool ProcessRuns(DWORD process) {
  const HANDLE opened = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (opened == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(opened, &code) && code != STILL_ACTIVE;
  CloseHandle(opened);
  return !ended;
}

}  // namespace

FileReplacement ReplaceFileWhole(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                 const std::function<bool()>& step_fails, const ReplacementRules& rules) {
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
  std::filesystem::path target;
  std::string refusal;
  if (!Examine(path, rules, &target, &refusal)) return {FileReplacementOutcome::kNotWritten, refusal, true};
  NewFile file;
  if (!file.Create(target)) {
    const DWORD error = GetLastError();
    return {FileReplacementOutcome::kNotWritten,
            "cannot create a new file in " + FolderOf(target).string() + " (" + SystemWord(error) + ")"};
  }
  for (size_t at = 0; at < bytes.size(); at += kReplacementChunk) {
    if (fails() || !file.Write(bytes.subspan(at, std::min(kReplacementChunk, bytes.size() - at))))
      return not_written("cannot write the new file");
  }
  if (fails() || !file.Flush() || !file.Close()) return not_written("cannot flush the new file to the disk");
  if (fails() ||
      !MoveFileExW(file.name().c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return not_written("cannot put the new file in its place");
  file.Renamed();
  return {};
}

bool CanReplaceFile(const std::filesystem::path& path, std::string* reason, const ReplacementRules& rules) {
  std::filesystem::path target;
  if (!Examine(path, rules, &target, reason)) return false;
  NewFile probe;
  if (probe.Create(target)) return true;
  const DWORD error = GetLastError();
  *reason = "cannot create a new file in " + FolderOf(target).string() + " (" + SystemWord(error) + ")";
  return false;
}

TemporaryCleanup RemoveDeadTemporaries(const std::filesystem::path& path) {
  std::filesystem::path target;
  std::string refusal;
  if (!Examine(path, kEveryRegularFile, &target, &refusal)) target = path;
  TemporaryCleanup cleanup;
  const std::filesystem::path name = target.filename();
  if (name.empty()) return cleanup;
  // The names that end as a temporary's does, listed with the system's
  // calls: std::filesystem's that report by an error code end the program
  // when memory runs out.
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const HANDLE listing = FindFirstFileW((FolderOf(target) / L"*.saving").c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return cleanup;
  try {
    do {
      if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0)
        names.emplace_back(found.cFileName);
    } while (FindNextFileW(listing, &found));
  } catch (...) {
    FindClose(listing);
    throw;
  }
  FindClose(listing);
  const DWORD own = GetCurrentProcessId();
  for (const std::wstring& entry : names) {
    const std::optional<uint64_t> process = TemporaryProcess(entry, name);
    if (!process || *process > MAXDWORD) continue;
    const auto maker = static_cast<DWORD>(*process);
    if (maker == own || ProcessRuns(maker)) continue;
    // A file still open (one a live process writes, without sharing) cannot
    // be removed: it is left alone.
    if (DeleteFileW((target.parent_path() / entry).c_str())) {
      ++cleanup.removed;
    } else {
      const DWORD error = GetLastError();
      if (error != ERROR_SHARING_VIOLATION && cleanup.not_removed++ == 0) cleanup.reason = SystemWord(error);
    }
  }
  return cleanup;
}

}  // namespace hostsim
