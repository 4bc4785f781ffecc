// What a replacement does the same on every system: the names of its
// temporaries, made here and read back by RemoveDeadTemporaries, and the
// words of its refusal of a hard-linked file.
#include "hostsim/documents/file_replacement.h"

#include <algorithm>
#include <random>
#include <string_view>
#include <type_traits>

namespace hostsim {

namespace {

using Native = std::filesystem::path::string_type;

// IsLetter must accept exactly these characters: one added here alone would make TemporaryProcess
// reject some of the names TemporaryNameBeside makes.
constexpr std::string_view kLetters = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kSuffix = ".saving";
constexpr std::string_view kShortPrefix = ".kestrove-";
constexpr size_t kRandomLetters = 12;
constexpr size_t kLongestProcess = 10;  // digits: 2^32 - 1 has 10

// Converts unit by unit with no decoding, so the text must be ASCII; that works whether a path's
// unit is char or wchar_t.
Native FromAscii(std::string_view text) {
  return Native(text.begin(), text.end());
}

// FNV-1a over the name's code units: the same name gives the same short name
// in every process.
std::string HashText(const Native& name) {
  uint64_t hash = 14695981039346656037ull;
  for (const auto unit : name) {
    // Going through the unsigned type keeps a negative char (a byte from 0x80 up) from being
    // sign-extended into the upper bits of the hash.
    hash ^= static_cast<uint64_t>(static_cast<std::make_unsigned_t<std::filesystem::path::value_type>>(unit));
    hash *= 1099511628211ull;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(16, '0');
  // Fills from the last digit back, lowest four bits first; leading zeros stay, so the text is 16
  // digits for every hash.
  for (int digit = 15; digit >= 0; --digit, hash >>= 4) text[static_cast<size_t>(digit)] = kHex[hash & 15];
  return text;
}

Native ShortStem(const Native& name) {
  return FromAscii(std::string(kShortPrefix) + HashText(name));
}

bool IsLetter(std::filesystem::path::value_type unit) {
  return (unit >= '0' && unit <= '9') || (unit >= 'a' && unit <= 'z');
}

}  // namespace

std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target, uint64_t process,
                                          size_t name_max) {
  std::random_device source;
  std::uniform_int_distribution<size_t> pick(0, kLetters.size() - 1);
  std::string letters;
  for (size_t count = 0; count < kRandomLetters; ++count) letters += kLetters[pick(source)];
  const Native name = target.filename().native();
  const std::string number = std::to_string(process);
  const std::string tail = "." + number + "." + letters + std::string(kSuffix);
  Native file;
  // Lengths are in native code units. For process 4321 the tail has 25, so with a name_max of 255
  // a target name of up to 230 keeps its own name.
  if (name.size() + tail.size() <= name_max) {
    file = name + FromAscii(tail);
  } else {
    // Padding fixes the short name's length: 10 + 16 + 1 + 10 + 1 + 12 + 7 = 57,
    // kShortTemporaryLength. The min keeps the unsigned subtraction from wrapping.
    const std::string padded =
        std::string(kLongestProcess - std::min(kLongestProcess, number.size()), '0') + number;
    file = ShortStem(name) + FromAscii("." + padded + "." + letters + std::string(kSuffix));
  }
  return target.parent_path() / std::filesystem::path(file);
}

std::optional<uint64_t> TemporaryProcess(const std::filesystem::path& name,
                                         const std::filesystem::path& target_name) {
  const Native& text = name.native();
  // From the end: ".saving", the letters, a dot, the process id, a dot; what
  // is left names the file.
  if (text.size() < kSuffix.size() + kRandomLetters + 4) return std::nullopt;
  // The length check above allows for two dots, one digit and one unit of stem, so stepping back
  // over the letters and their dot cannot pass the start.
  size_t at = text.size() - kSuffix.size();
  if (text.compare(at, kSuffix.size(), FromAscii(kSuffix)) != 0) return std::nullopt;
  for (size_t count = 0; count < kRandomLetters; ++count) {
    if (!IsLetter(text[--at])) return std::nullopt;
  }
  if (text[--at] != '.') return std::nullopt;
  const size_t digits_end = at;
  while (at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9') --at;
  const size_t digits = digits_end - at;
  // At most ten digits also keeps the sum below from overflowing; at is tested for 0 before
  // text[at - 1] is read.
  if (digits == 0 || digits > kLongestProcess || at == 0 || text[at - 1] != '.') return std::nullopt;
  uint64_t process = 0;
  for (size_t index = at; index < digits_end; ++index)
    process = process * 10 + static_cast<uint64_t>(text[index] - '0');
  // Ten digits can still spell 9999999999, beyond 32 bits.
  if (process == 0 || process > 0xffffffffull) return std::nullopt;
  // Parsing from the end lets the target's name hold dots and digits itself: "a.7.4321.", twelve
  // letters and ".saving" give process 4321 and stem "a.7".
  const Native stem = text.substr(0, at - 1);
  const Native& target = target_name.native();
  // Both forms are accepted whatever the name's length, since name_max is not known here; another
  // file's temporaries match neither.
  if (target.empty() || (stem != target && stem != ShortStem(target))) return std::nullopt;
  return process;
}

// Leaves error untouched when it answers false; error may be null.
bool PathHoldsNul(const std::filesystem::path& path, std::string* error) {
  if (path.native().find('\0') == std::filesystem::path::string_type::npos) return false;
  if (error != nullptr) *error = "the path holds a NUL byte, which no file name can";
  return true;
}

// The count leaves out the path itself, so it is one less than the file's link count.
std::string OtherLinksRefusal(const std::string& subject, unsigned long long others) {
  return subject + " has " + std::to_string(others) +
         (others == 1 ? " other hard link, which a save would leave holding the old document: save to "
                        "another path, or remove the other link first"
                      : " other hard links, which a save would leave holding the old document: save to "
                        "another path, or remove the other links first");
}

}  // namespace hostsim
