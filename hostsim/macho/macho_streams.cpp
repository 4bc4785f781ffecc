/*
 * Decodes the rebase and bind opcode streams into flat lists of slots to fix up. Cursor does the
 * bounded reading, and each decoder is a small state machine: some opcodes set the current
 * segment, offset, symbol or library, and others emit entries from that state and move the offset
 * on. A slot passes CheckSlot before it is stored. The first problem ends decoding through Refuse,
 * and entries stored before it stay in the output list.
 */
#include "hostsim/macho/macho_streams.h"

#include <cstdio>

namespace hostsim::macho {

namespace {

// Opcodes of the rebase stream: the high nibble, with an immediate below it.
enum : uint8_t {
  kRebaseDone = 0x00,
  kRebaseSetType = 0x10,
  kRebaseSetSegmentAndOffset = 0x20,
  kRebaseAddAddress = 0x30,
  kRebaseAddAddressScaled = 0x40,
  kRebaseImmediateTimes = 0x50,
  kRebaseUlebTimes = 0x60,
  kRebaseAddAddressAfter = 0x70,
  kRebaseUlebTimesSkipping = 0x80,
};

// Opcodes of the bind streams.
enum : uint8_t {
  kBindDone = 0x00,
  kBindSetOrdinal = 0x10,
  kBindSetOrdinalUleb = 0x20,
  kBindSetOrdinalSpecial = 0x30,
  kBindSetSymbol = 0x40,
  kBindSetType = 0x50,
  kBindSetAddend = 0x60,
  kBindSetSegmentAndOffset = 0x70,
  kBindAddAddress = 0x80,
  kBindDo = 0x90,
  kBindDoAddAddress = 0xA0,
  kBindDoAddAddressScaled = 0xB0,
  kBindDoUlebTimesSkipping = 0xC0,
};

constexpr uint8_t kTypePointer = 1;
// The size of a fixup and also the least distance an emitting opcode moves the slot, before any
// skip is added.
constexpr uint64_t kPointerSize = 8;

// The next opcode: its high nibble, and the immediate below it.
bool NextOpcode(Cursor& cursor, uint8_t* opcode, uint8_t* immediate) {
  uint8_t byte;
  if (!cursor.Byte(&byte)) return false;
  *opcode = byte & 0xF0;
  *immediate = byte & 0x0F;
  return true;
}

bool Truncated(const char* stream, std::string* error) {
  return Refuse(error, std::string("the ") + stream + " stream ends inside an opcode");
}

}  // namespace

// The position just past the last byte is allowed and leaves the cursor at its end. A refused seek
// leaves it where it was.
bool Cursor::Seek(uint64_t position) {
  if (position > bytes_.size()) return false;
  at_ = static_cast<size_t>(position);
  return true;
}

bool Cursor::Byte(uint8_t* value) {
  if (AtEnd()) return false;
  *value = bytes_[at_++];
  return true;
}

// Takes seven bits a byte, lowest first, until a byte without the high bit: 0x88 0x01 gives 8 + (1
// << 7) = 136. The value is written only on success, but the cursor has moved either way.
bool Cursor::Uleb(uint64_t* value) {
  uint64_t result = 0;
  for (unsigned shift = 0; shift < 64; shift += 7) {
    uint8_t byte;
    if (!Byte(&byte)) return false;
    const uint64_t bits = byte & 0x7F;
    // The tenth byte may carry only the top bit.
    if (shift == 63 && bits > 1) return false;
    result |= bits << shift;
    if ((byte & 0x80) == 0) {
      *value = result;
      return true;
    }
  }
  // Reached when the tenth byte still asks for another, which 64 bits cannot hold.
  return false;
}

// Reads like Uleb, then extends the sign from bit 0x40 of the last byte: the single byte 0x78
// leaves shift at 7, the bits above are filled with ones, and the result is -8.
bool Cursor::Sleb(int64_t* value) {
  uint64_t result = 0;
  unsigned shift = 0;
  uint8_t byte;
  do {
    // An eleventh byte would come at shift 70, so it is refused before it is read.
    if (shift >= 64 || !Byte(&byte)) return false;
    result |= static_cast<uint64_t>(byte & 0x7F) << shift;
    shift += 7;
  } while ((byte & 0x80) != 0);
  // After ten bytes shift is 70. Shifting a 64-bit value that far is undefined, and bit 63 has
  // already been read by then.
  if (shift < 64 && (byte & 0x40) != 0) result |= ~uint64_t{0} << shift;
  *value = static_cast<int64_t>(result);
  return true;
}

// An empty string counts as success here; DecodeBinds turns an empty symbol away when it emits. On
// failure value holds the bytes read so far.
bool Cursor::String(std::string* value) {
  value->clear();
  uint8_t byte;
  while (Byte(&byte)) {
    if (byte == 0) return true;
    value->push_back(static_cast<char>(byte));
  }
  return false;
}

// Returning false lets a caller refuse in a single return statement. error must not be null.
bool Refuse(std::string* error, std::string message) {
  *error = std::move(message);
  return false;
}

std::string Hex(uint64_t value) {
  // The longest text needs 19 bytes: the prefix, 16 digits and the terminator.
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string SlotName(const std::vector<Segment>& segments, const Slot& slot) {
  // The index may be out of range, as the name is wanted for messages about bad slots too.
  const std::string segment = slot.segment < segments.size() ? segments[slot.segment].name
                                                             : "segment " + std::to_string(slot.segment);
  return segment + "+" + Hex(slot.offset);
}

bool CheckSlot(const char* what, const std::vector<Segment>& segments, const Slot& slot, std::string* error) {
  if (slot.segment >= segments.size()) {
    return Refuse(error, std::string(what) + " in segment " + std::to_string(slot.segment) + " of " +
                             std::to_string(segments.size()));
  }
  const Segment& segment = segments[slot.segment];
  // Subtracts instead of adding 8 to the offset, which could wrap for a huge offset. In a segment
  // of 0x1000 bytes, offset 0xff8 passes and 0xff9 does not, as only 7 bytes remain.
  if (slot.offset > segment.memory_size || segment.memory_size - slot.offset < kPointerSize) {
    return Refuse(error, std::string(what) + " at " + SlotName(segments, slot) +
                             " lies outside the segment (" + Hex(segment.memory_size) + " bytes)");
  }
  // Image::Map opens every non-empty segment for writing while it applies fixups, so this check is
  // what keeps them out of segments the file maps read-only.
  if ((segment.protection & kProtectWrite) == 0) {
    return Refuse(error, std::string(what) + " at " + SlotName(segments, slot) +
                             " is in a segment that is not writable (text fixups are not handled)");
  }
  return true;
}

bool DecodeRebases(std::span<const uint8_t> stream, const std::vector<Segment>& segments,
                   std::vector<Slot>* rebases, std::string* error) {
  Cursor cursor(stream);
  Slot slot;
  bool placed = false;
  // One rebase at the slot, then the slot moves on by step.
  const auto rebase = [&](uint64_t times, uint64_t step) {
    // times comes straight from the file and may be huge. The loop then stops at the first slot
    // outside the segment or, if step has wrapped to 0, at kMostFixups.
    for (uint64_t i = 0; i < times; ++i) {
      if (!placed) return Refuse(error, "a rebase comes before its segment is set");
      if (!CheckSlot("a rebase", segments, slot, error)) return false;
      if (rebases->size() >= kMostFixups)
        return Refuse(error, "more than " + std::to_string(kMostFixups) + " rebases");
      rebases->push_back(slot);
      // The offset may run past the segment after the last entry; it is checked only when the slot
      // is used again.
      slot.offset += step;
    }
    return true;
  };
  uint8_t opcode;
  uint8_t immediate;
  while (NextOpcode(cursor, &opcode, &immediate)) {
    uint64_t first = 0;
    uint64_t second = 0;
    switch (opcode) {
      case kRebaseDone:
        return true;
      case kRebaseSetType:
        if (immediate != kTypePointer) {
          return Refuse(error,
                        "rebase type " + std::to_string(immediate) + " is not handled (only pointers are)");
        }
        break;
      case kRebaseSetSegmentAndOffset:
        if (!cursor.Uleb(&first)) return Truncated("rebase", error);
        // The immediate is the segment index, so this opcode reaches segments 0 to 15. It replaces
        // the offset too.
        slot = Slot{immediate, first};
        placed = true;
        break;
      case kRebaseAddAddress:
        if (!cursor.Uleb(&first)) return Truncated("rebase", error);
        // The sum may wrap, which is how a stream steps backwards: adding 0xfffffffffffffff8 moves
        // the slot 8 bytes down.
        slot.offset += first;
        break;
      case kRebaseAddAddressScaled:
        slot.offset += immediate * kPointerSize;
        break;
      case kRebaseImmediateTimes:
        if (!rebase(immediate, kPointerSize)) return false;
        break;
      case kRebaseUlebTimes:
        if (!cursor.Uleb(&first)) return Truncated("rebase", error);
        if (!rebase(first, kPointerSize)) return false;
        break;
      case kRebaseAddAddressAfter:
        if (!cursor.Uleb(&first)) return Truncated("rebase", error);
        if (!rebase(1, first + kPointerSize)) return false;
        break;
      case kRebaseUlebTimesSkipping:
        if (!cursor.Uleb(&first) || !cursor.Uleb(&second)) return Truncated("rebase", error);
        // With a count of 3 and a skip of 8 from offset 0x10, the slots are 0x10, 0x20 and 0x30,
        // and the offset ends at 0x40.
        if (!rebase(first, second + kPointerSize)) return false;
        break;
      default:
        return Refuse(error, "rebase opcode " + Hex(opcode | immediate) + " is not handled");
    }
  }
  // Running out of bytes between opcodes ends the stream as kRebaseDone does; only a missing
  // operand is refused.
  return true;
}

bool DecodeBinds(std::span<const uint8_t> stream, bool lazy, const std::vector<Segment>& segments,
                 const std::vector<std::string>& libraries, std::vector<Bind>* binds, std::string* error) {
  const char* name = lazy ? "lazy bind" : "bind";
  Cursor cursor(stream);
  // The running state: each emit stores a copy, and symbol, addend and slot carry over to the next
  // one until an opcode changes them.
  Bind bind;
  bind.lazy = lazy;
  int64_t ordinal = 0;
  bool placed = false;
  const auto emit = [&](uint64_t times, uint64_t step) {
    for (uint64_t i = 0; i < times; ++i) {
      if (!placed) return Refuse(error, std::string("a ") + name + " comes before its segment is set");
      if (!CheckSlot(lazy ? "a lazy bind" : "a bind", segments, bind.slot, error)) return false;
      if (bind.symbol.empty()) return Refuse(error, std::string("a ") + name + " names no symbol");
      // Ordinals are judged here, when used, and not where they are set. The initial 0 therefore
      // refuses a bind that comes before any ordinal.
      if (ordinal < 1 || static_cast<uint64_t>(ordinal) > libraries.size()) {
        return Refuse(error, "the import " + bind.symbol + " is looked up in library ordinal " +
                                 std::to_string(ordinal) + ", which is not one of the " +
                                 std::to_string(libraries.size()) + " libraries the file loads");
      }
      if (binds->size() >= kMostFixups)
        return Refuse(error, "more than " + std::to_string(kMostFixups) + " binds");
      // Ordinals count from 1, so ordinal 1 takes libraries[0].
      bind.library = libraries[static_cast<size_t>(ordinal - 1)];
      binds->push_back(bind);
      bind.slot.offset += step;
    }
    return true;
  };
  uint8_t opcode;
  uint8_t immediate;
  while (NextOpcode(cursor, &opcode, &immediate)) {
    uint64_t first = 0;
    uint64_t second = 0;
    switch (opcode) {
      case kBindDone:
        // The lazy stream holds one record after another, each ending so.
        if (!lazy) return true;
        // Nothing is reset between records, and zero bytes padding the end are read as further
        // empty records.
        break;
      case kBindSetOrdinal:
        ordinal = immediate;
        break;
      case kBindSetOrdinalUleb:
        if (!cursor.Uleb(&first)) return Truncated(name, error);
        // Anything beyond the list becomes -1, so a huge value is refused on use and is not cast
        // to a signed type first.
        ordinal = first > libraries.size() ? -1 : static_cast<int64_t>(first);
        break;
      // A nonzero immediate is a small negative number without its high nibble: 0xE becomes 0xFE,
      // which is -2. The results are zero or below, so a bind that uses one is refused.
      case kBindSetOrdinalSpecial:
        // The file itself, the main program or a flat lookup: none of them is a library.
        ordinal = immediate == 0 ? 0 : static_cast<int8_t>(0xF0 | immediate);
        break;
      case kBindSetSymbol:
        if (!cursor.String(&bind.symbol)) return Truncated(name, error);
        if ((immediate & 0x1) != 0)
          return Refuse(error, "the weak import " + bind.symbol + " is not handled");
        break;
      case kBindSetType:
        if (immediate != kTypePointer) {
          return Refuse(error, std::string(name) + " type " + std::to_string(immediate) +
                                   " is not handled (only pointers are)");
        }
        break;
      case kBindSetAddend:
        if (!cursor.Sleb(&bind.addend)) return Truncated(name, error);
        break;
      case kBindSetSegmentAndOffset:
        if (!cursor.Uleb(&first)) return Truncated(name, error);
        bind.slot = Slot{immediate, first};
        placed = true;
        break;
      case kBindAddAddress:
        if (!cursor.Uleb(&first)) return Truncated(name, error);
        bind.slot.offset += first;
        break;
      case kBindDo:
        if (!emit(1, kPointerSize)) return false;
        break;
      case kBindDoAddAddress:
        if (!cursor.Uleb(&first)) return Truncated(name, error);
        if (!emit(1, first + kPointerSize)) return false;
        break;
      case kBindDoAddAddressScaled:
        // The immediate counts pointers to skip after the one just bound: 2 moves the slot by 2 *
        // 8 + 8 = 24 bytes.
        if (!emit(1, immediate * kPointerSize + kPointerSize)) return false;
        break;
      case kBindDoUlebTimesSkipping:
        if (!cursor.Uleb(&first) || !cursor.Uleb(&second)) return Truncated(name, error);
        if (!emit(first, second + kPointerSize)) return false;
        break;
      default:
        return Refuse(error, std::string(name) + " opcode " + Hex(opcode | immediate) + " is not handled");
    }
  }
  // The usual way out for the lazy stream, which kBindDone does not end.
  return true;
}

}  // namespace hostsim::macho
