// The stand-in host's document file: one document with its objects, their
// tracks and their tags, each tag with its container and the private data its
// write entry put on the host stream. This header is the format's reference.
//
// Every integer is little-endian: u8, u32 and i32 of 1 and 4 bytes, f64 the 8
// bytes of an IEEE double. A string is a u32 byte count and that many UTF-8
// bytes. A count is a u32.
//
//   file      = magic "KSDF" (4 bytes), version u32 = 2, checksum u32, document;
//               nothing after it. The checksum is the CRC-32 (zlib's) of every
//               byte after it, checked before anything else is read.
//   document  = name string, time numerator f64, time denominator f64,
//               frame rate i32, object count, container, object...
//   object    = name string, container, track count, track..., tag count, tag...
//               (at most one track per parameter: tracks differ in their first
//               level's id, a track without levels counting as id 0)
//   track     = level count, level..., key count, key...   (keys strictly ascending
//               in time: no key before or at the time of the key before it)
//   level     = parameter id i32, data type i32, creator i32
//   key       = time numerator f64, time denominator f64, has value u8 (0 or 1), value i32
//   tag       = plug-in id i32, name string, container, private data
//   private data = byte count u32, that many bytes: exactly what the tag's write
//               entry wrote; the read entry gets a stream over them. A count of
//               0 is what a tag with no data of its own wrote (older versions).
//   container = element count, element...   (element ids strictly ascending)
//   element   = id i32, kind u8, payload:
//               kind 1 integer: i32      kind 2 real: f64      kind 3 string: string
//               kind 4 sub-container: container (at most 16 levels deep)
//               kind 5 include list: entry count, entry i32... where an entry is
//               the index of an object of this document, or -1 for an entry that
//               names none (empty, deleted, or in another document)
//
// Decoding checks every count and length against the bytes left before it
// takes them, so no input makes it allocate beyond the file's size, recurse
// without bound or loop without consuming.
#ifndef KESTROVE_HOSTSIM_DOCUMENT_FILE_H
#define KESTROVE_HOSTSIM_DOCUMENT_FILE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "host/abi/tables.h"
#include "hostsim/scene/values.h"

namespace hostsim {

inline constexpr char kDocumentFileMagic[4] = {'K', 'S', 'D', 'F'};
inline constexpr uint32_t kDocumentFileVersion = 2;
// The checksum follows the magic and the version, and covers every byte after it.
inline constexpr size_t kDocumentFileChecksumAt = 8;
inline constexpr size_t kDocumentFileChecksummedFrom = 12;
inline constexpr int kDeepestContainer = 16;

// The kind byte of a container's element.
enum ContainerElementKind : uint8_t {
  kIntegerElement = 1,
  kRealElement = 2,
  kStringElement = 3,
  kContainerElement = 4,
  kIncludeListElement = 5,
};

struct ContainerElementRecord;

struct ContainerRecord {
  std::vector<ContainerElementRecord> elements;  // ascending ids
};

struct IncludeListRecord {
  std::vector<int32_t> objects;  // object indexes in the document, -1 for none
};

struct ContainerElementRecord {
  int32_t id = 0;
  std::variant<int32_t, double, std::string, ContainerRecord, IncludeListRecord> value;
};

struct KeyRecord {
  HostTime time{0, 1};
  bool has_value = false;
  int32_t value = 0;
};

struct TrackRecord {
  std::vector<HostParamLevel> parameter;
  std::vector<KeyRecord> keys;
};

struct TagRecord {
  int32_t plugin_id = 0;
  std::string name;
  ContainerRecord container;
  std::vector<uint8_t> private_data;
  // Where the tag and its private data bytes begin in the file (decoding fills them).
  size_t position = 0;
  size_t private_data_position = 0;
};

struct ObjectRecord {
  std::string name;
  ContainerRecord container;
  std::vector<TrackRecord> tracks;
  std::vector<TagRecord> tags;
};

struct DocumentRecord {
  std::string name;
  HostTime time{0, 1};
  int32_t frame_rate = 30;
  ContainerRecord container;
  std::vector<ObjectRecord> objects;
};

struct DocumentFileError {
  size_t position = 0;  // the byte at which the file stops making sense
  std::string what;
};

std::vector<uint8_t> EncodeDocumentFile(const DocumentRecord& document);
// Writes into file's checksum field the checksum of the bytes after it, as a
// save does: for tools that change a file's bytes on purpose (tests that damage
// its structure, fuzzers that reach past the checksum). Files shorter than the
// field are left as they are.
void SealDocumentFile(std::vector<uint8_t>& file);
// Nothing, with the error, for any input that is not a whole valid file.
std::optional<DocumentRecord> DecodeDocumentFile(std::span<const uint8_t> bytes, DocumentFileError* error);

// Reads a file object by object, with every check DecodeDocumentFile makes,
// so that a caller need not hold the records of all objects at once. The
// first refusal stops it: every later read answers false with that error.
class DocumentFileReader {
 public:
  explicit DocumentFileReader(std::span<const uint8_t> bytes);
  ~DocumentFileReader();
  DocumentFileReader(const DocumentFileReader&) = delete;
  DocumentFileReader& operator=(const DocumentFileReader&) = delete;

  // The magic, version and checksum, then the document up to its objects:
  // its name, time, frame rate and container (objects stays empty), and the
  // count of objects that follow.
  bool ReadHead(DocumentRecord* document, size_t* object_count);
  // The next of the objects.
  bool ReadObject(ObjectRecord* object);
  // After the last object: nothing may follow it.
  bool ReadEnd();
  const DocumentFileError& error() const;

 private:
  class Reader;
  std::unique_ptr<Reader> reader_;
};

}  // namespace hostsim

#endif
