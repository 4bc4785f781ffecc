// Documents of a chosen shape and size, as records to encode into document
// files: for the open benchmark and for measuring the memory an open takes.
// Every shape is one a real file can hold: names unique, keys ascending, one
// track per parameter.
#ifndef KESTROVE_BENCH_DOCUMENT_SHAPES_H
#define KESTROVE_BENCH_DOCUMENT_SHAPES_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "hostsim/documents/document_file.h"

namespace kestrove_bench {

enum class DocumentShape {
  // Ten objects, each with a Kestrove tag listing every other frame, the
  // next object in its include list and the two tracks its bake made: what
  // a user saves.
  kSaved,
  // Objects with nothing in them: the most host nodes a byte of file makes.
  kObjects,
  // One object with one track of ascending keys.
  kKeys,
  // Objects, each with a Kestrove tag listing one frame.
  kTags,
  // One object whose container holds integers.
  kContainer,
};

std::optional<DocumentShape> DocumentShapeFromName(std::string_view name);

// A document of shape whose file takes about bytes bytes.
hostsim::DocumentRecord ShapedDocument(DocumentShape shape, size_t bytes);

// One object carrying count Kestrove tags, each saved as name: every tag
// after the first needs a numbered name at the open.
hostsim::DocumentRecord SameNamedTags(int32_t count, std::string_view name);

// One object with a track of count keys at frames 0, 1, 2, ... (at 25 fps),
// stored ascending, or descending when asked (a file the open refuses).
hostsim::DocumentRecord OneTrackOfKeys(int32_t count, bool descending = false);

}  // namespace kestrove_bench

#endif
