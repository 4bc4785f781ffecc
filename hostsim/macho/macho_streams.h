// The dylib's opcode streams (rebases, binds) and its export trie, decoded
// from bytes the file reader has bounded. Every read is checked; a stream
// that runs past its end or names a slot outside its segment is refused.
#ifndef KESTROVE_HOSTSIM_MACHO_STREAMS_H
#define KESTROVE_HOSTSIM_MACHO_STREAMS_H

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "hostsim/macho/macho_file.h"

namespace hostsim::macho {

// Reads forwards through bounded bytes; a read past the end answers false.
class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ >= bytes_.size(); }
  size_t Position() const { return at_; }
  bool Seek(uint64_t position);
  bool Byte(uint8_t* value);
  bool Uleb(uint64_t* value);
  bool Sleb(int64_t* value);
  // A NUL-terminated string; false when the end comes first.
  bool String(std::string* value);

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

bool DecodeRebases(std::span<const uint8_t> stream, const std::vector<Segment>& segments,
                   std::vector<Slot>* rebases, std::string* error);

// libraries: the paths of the file's dylib loads, library ordinal 1 first.
bool DecodeBinds(std::span<const uint8_t> stream, bool lazy, const std::vector<Segment>& segments,
                 const std::vector<std::string>& libraries, std::vector<Bind>* binds, std::string* error);

// The offset of a regular export from the header's address.
bool FindExport(std::span<const uint8_t> trie, const std::string& symbol, uint64_t* offset,
                std::string* error);

// Names a slot for messages: "__DATA+0x8".
std::string SlotName(const std::vector<Segment>& segments, const Slot& slot);

// Checks that a pointer-sized slot lies in a writable segment.
bool CheckSlot(const char* what, const std::vector<Segment>& segments, const Slot& slot, std::string* error);

std::string Hex(uint64_t value);

// Sets error to message and answers false: a refusal, the reader's one way out.
bool Refuse(std::string* error, std::string message);

}  // namespace hostsim::macho

#endif
