/*
 * Finds the offset of one exported symbol in a Mach-O export trie by walking from the root,
 * matching edge labels against successive pieces of the name, and reading the terminal record of
 * the node where the whole name is used up.
 */
#include "hostsim/macho/macho_streams.h"

namespace hostsim::macho {

namespace {

enum : uint64_t {
  kExportKindMask = 0x03,
  kExportRegular = 0x00,
  kExportReexport = 0x08,
  kExportStubAndResolver = 0x10,
};

}  // namespace

bool FindExport(std::span<const uint8_t> trie, const std::string& symbol, uint64_t* offset,
                std::string* error) {
  Cursor cursor(trie);
  size_t matched = 0;
  // Each step down must match at least one more character; an edge that
  // matches none would let a damaged trie loop.
  for (size_t steps = 0; steps <= symbol.size(); ++steps) {
    uint64_t terminal_size;
    if (!cursor.Uleb(&terminal_size)) return Refuse(error, "the export trie ends inside a node");
    // A huge terminal_size could wrap this sum to a small number, so the next test checks the size
    // by itself as well.
    const size_t children_at = cursor.Position() + terminal_size;
    if (terminal_size > trie.size() || children_at > trie.size()) {
      return Refuse(error, "an export trie node runs past the trie");
    }
    if (matched == symbol.size()) {
      if (terminal_size == 0) break;
      uint64_t flags;
      if (!cursor.Uleb(&flags)) return Refuse(error, "the export trie ends inside a node");
      // Bits outside these masks, such as 0x04, do not lead to a refusal.
      if ((flags & (kExportReexport | kExportStubAndResolver)) != 0 ||
          (flags & kExportKindMask) != kExportRegular) {
        return Refuse(error, "the export " + symbol + " is not a regular one (flags " + Hex(flags) + ")");
      }
      if (!cursor.Uleb(offset) || cursor.Position() > children_at) {
        return Refuse(error, "the export trie ends inside a node");
      }
      return true;
    }
    cursor.Seek(children_at);
    uint8_t children;
    if (!cursor.Byte(&children)) return Refuse(error, "the export trie ends inside a node");
    bool descended = false;
    for (uint8_t i = 0; i < children && !descended; ++i) {
      std::string label;
      uint64_t child;
      if (!cursor.String(&label) || !cursor.Uleb(&child))
        return Refuse(error, "the export trie ends inside a node");
      // For _c4d_main, an edge "_" brings matched to 1 and an edge "c4d_main" below it to 9. A
      // label longer than the rest of the symbol compares unequal.
      if (label.empty() || symbol.compare(matched, label.size(), label) != 0) continue;
      // Child offsets count from the start of the trie, not from this node.
      if (!cursor.Seek(child)) return Refuse(error, "an export trie edge points past the trie");
      matched += label.size();
      descended = true;
    }
    if (!descended) break;
  }
  return Refuse(error, "exports no " + symbol);
}

}  // namespace hostsim::macho
