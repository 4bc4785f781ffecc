/*
 * Turns the bytes of a document file into records, checking each value as it is read, and writes
 * the checksum into the bytes of one. DocumentFileReader passes its calls on to Reader, which
 * holds the position, the object counts and the first failure. The calls go in the file's order:
 * ReadHead, ReadObject once per object, then ReadEnd, which fails unless every object was read and
 * no byte is left over. DecodeDocumentFile makes those calls in one go. The input is viewed, not
 * copied, so it must outlive the reader.
 */
#include "hostsim/documents/document_file.h"

#include "hostsim/scene/datum.h"
#include "hostsim/scene/rational_time.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace hostsim {

namespace {

// CRC-32 carried from piece to piece, which gives the same value as one pass over all the bytes.
// 2.5 GiB goes in as 1, 1 and 0.5 GiB; an empty span leaves the starting value, 0.
uint32_t Checksum(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes lengths as uInt: a file of 4 GiB or more goes in pieces.
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    crc = crc32(crc, bytes.data() + at, static_cast<uInt>(std::min(kPiece, bytes.size() - at)));
  }
  return static_cast<uint32_t>(crc);
}

std::string Hex(uint32_t value) {
  // "0x", eight digits and the terminating zero: 42 becomes 0x0000002a.
  char text[11];
  std::snprintf(text, sizeof text, "0x%08x", value);
  return text;
}

}  // namespace

// ---- decoding ----------------------------------------------------------------

// Each read fails once the input is exhausted or wrong; the first failure
// keeps its position and text, and every read after it fails.
class DocumentFileReader::Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // The text alone marks a failure, so every call of Fail has to give one that is not empty.
  bool failed() const { return !error_.what.empty(); }

  size_t position() const { return position_; }
  // Cannot wrap below zero: every advance of position_ comes after a check that the bytes are
  // there.
  size_t Left() const { return bytes_.size() - position_; }
  const DocumentFileError& error() const { return error_; }

  // False in either case, so that a check can end in return Fail(...). The position counts from
  // the start of the file, and callers pass where the faulty item begins rather than where reading
  // stopped.
  bool Fail(size_t at, std::string what) {
    if (failed()) return false;
    error_.position = at;
    error_.what = std::move(what);
    return false;
  }

  // Has to come before any access to bytes_, which is indexed unchecked. On failure position_
  // stays at the start of the value that did not fit.
  bool Need(size_t size, const char* what) {
    if (Left() >= size) return true;
    return Fail(position_, std::string("the file ends inside ") + what);
  }

  bool U8(uint8_t* value, const char* what) {
    if (!Need(1, what)) return false;
    *value = bytes_[position_++];
    return true;
  }
  // Least significant byte first, put together by shifts so that the machine's own byte order does
  // not matter: 01 02 00 00 reads as 513.
  bool U32(uint32_t* value, const char* what) {
    if (!Need(4, what)) return false;
    uint32_t read = 0;
    for (int index = 0; index < 4; ++index)
      read |= static_cast<uint32_t>(bytes_[position_ + index]) << (8 * index);
    position_ += 4;
    *value = read;
    return true;
  }
  bool I32(int32_t* value, const char* what) {
    uint32_t read = 0;
    if (!U32(&read, what)) return false;
    *value = static_cast<int32_t>(read);
    return true;
  }
  // The eight bytes are the bit pattern of the double, lowest byte first, so NaN and infinities
  // get through here; Time refuses them for itself.
  bool F64(double* value, const char* what) {
    if (!Need(8, what)) return false;
    uint64_t bits = 0;
    for (int index = 0; index < 8; ++index)
      bits |= static_cast<uint64_t>(bytes_[position_ + index]) << (8 * index);
    position_ += 8;
    *value = std::bit_cast<double>(bits);
    return true;
  }
  // Finite, over a denominator above 0: what the host ever stores.
  bool Time(HostTime* time, const char* what) {
    // Kept so that a refused time is reported at its numerator, 16 bytes before where reading
    // stands by then.
    const size_t at = position_;
    if (!F64(&time->numerator, what) || !F64(&time->denominator, what)) return false;
    if (!std::isfinite(time->numerator) || !std::isfinite(time->denominator) || time->denominator <= 0) {
      return Fail(at, std::string(what) + ": " + RealText(time->numerator) + "/" +
                          RealText(time->denominator) +
                          " is not a time (finite, over a denominator above 0)");
    }
    return true;
  }

  // A count of items of at least item_size bytes each, refused when the rest
  // of the file could not hold them.
  bool Count(size_t* count, size_t item_size, const char* what) {
    const size_t at = position_;
    uint32_t read = 0;
    if (!U32(&read, what)) return false;
    // Dividing avoids the overflow that read * item_size could run into. With 100 bytes left and
    // items of 9, a count of 11 passes and 12 fails. This also bounds what callers reserve: a few
    // bytes cannot ask for billions of entries.
    if (read > Left() / item_size) {
      return Fail(at, std::string(what) + ": " + std::to_string(read) + " is more than the " +
                          std::to_string(Left()) + " bytes left can hold");
    }
    *count = read;
    return true;
  }
  bool String(std::string* text, const char* what) {
    size_t size = 0;
    if (!Count(&size, 1, what)) return false;
    // Count with an item size of 1 has already shown that size bytes are left. They are taken as
    // they are, zero bytes included, with no check of their encoding.
    text->assign(reinterpret_cast<const char*>(bytes_.data() + position_), size);
    position_ += size;
    return true;
  }
  bool Bytes(std::vector<uint8_t>* data, const char* what) {
    size_t size = 0;
    if (!Count(&size, 1, what)) return false;
    data->assign(bytes_.begin() + static_cast<std::ptrdiff_t>(position_),
                 bytes_.begin() + static_cast<std::ptrdiff_t>(position_ + size));
    position_ += size;
    return true;
  }

  // Calls itself through Element for nested containers. Those of documents, objects and tags start
  // at depth 1, so kDeepestContainer levels are accepted and the next is refused, which keeps a
  // file from exhausting the stack.
  bool Container(ContainerRecord* container, int depth, size_t object_count) {
    if (depth > kDeepestContainer) {
      return Fail(position_, "containers are nested deeper than " + std::to_string(kDeepestContainer));
    }
    size_t count = 0;
    // An element takes at least its id, its kind and a 4-byte payload.
    if (!Count(&count, 9, "the count of container elements")) return false;
    for (size_t index = 0; index < count; ++index) {
      ContainerElementRecord element;
      const size_t at = position_;
      if (!I32(&element.id, "a container element")) return false;
      // Ids rise strictly, which rules out duplicates as well: after 5, both 5 and 4 are refused.
      // The first id may be any value.
      if (!container->elements.empty() && element.id <= container->elements.back().id) {
        return Fail(at,
                    "container element " + std::to_string(element.id) + " is not above the one before it");
      }
      if (!Element(&element, depth, object_count)) return false;
      container->elements.push_back(std::move(element));
    }
    return true;
  }

  // The kind byte decides how the payload is read. Each payload goes into a local first, so
  // element->value is set only once it has been read whole.
  bool Element(ContainerElementRecord* element, int depth, size_t object_count) {
    const size_t at = position_;
    uint8_t kind = 0;
    if (!U8(&kind, "a container element")) return false;
    switch (kind) {
      case kIntegerElement: {
        int32_t value = 0;
        if (!I32(&value, "an integer element")) return false;
        element->value = value;
        return true;
      }
      case kRealElement: {
        double value = 0;
        if (!F64(&value, "a real element")) return false;
        element->value = value;
        return true;
      }
      case kStringElement: {
        std::string text;
        if (!String(&text, "the length of a string element")) return false;
        element->value = std::move(text);
        return true;
      }
      case kContainerElement: {
        ContainerRecord sub;
        if (!Container(&sub, depth + 1, object_count)) return false;
        element->value = std::move(sub);
        return true;
      }
      case kIncludeListElement:
        return IncludeList(element, object_count);
      default:
        return Fail(at, "unknown container element kind " + std::to_string(kind));
    }
  }

  // Entries are indexes into the document's objects. They are checked against the count from the
  // head, so an entry may name an object that comes later in the file.
  bool IncludeList(ContainerElementRecord* element, size_t object_count) {
    IncludeListRecord list;
    size_t count = 0;
    if (!Count(&count, 4, "the count of include list entries")) return false;
    list.objects.reserve(count);
    for (size_t index = 0; index < count; ++index) {
      const size_t at = position_;
      int32_t object = 0;
      if (!I32(&object, "an include list entry")) return false;
      // With 3 objects, -1 to 2 are accepted. The sign is tested before the cast, which would turn
      // a negative index into a huge one.
      if (object < -1 || (object >= 0 && static_cast<size_t>(object) >= object_count)) {
        return Fail(at, "include list entry " + std::to_string(object) + " names no object of the " +
                            std::to_string(object_count) + " in the document");
      }
      list.objects.push_back(object);
    }
    element->value = std::move(list);
    return true;
  }

  // Hands back the first level's id in parameter, for Object to tell tracks apart; a track without
  // levels counts as parameter 0.
  bool Track(TrackRecord* track, int32_t* parameter) {
    size_t levels = 0;
    if (!Count(&levels, 12, "the count of parameter id levels")) return false;
    track->parameter.reserve(levels);
    for (size_t index = 0; index < levels; ++index) {
      HostParamLevel level;
      if (!I32(&level.id, "a parameter id level") || !I32(&level.data_type, "a parameter id level") ||
          !I32(&level.creator, "a parameter id level")) {
        return false;
      }
      track->parameter.push_back(level);
    }
    *parameter = levels == 0 ? 0 : track->parameter.front().id;
    size_t keys = 0;
    // 21 bytes is a whole key: 16 for the time, 1 for the flag and 4 for the value.
    if (!Count(&keys, 21, "the count of keys")) return false;
    // Room for every key at once: a key's record is about its size in the file.
    track->keys.reserve(keys);
    for (size_t index = 0; index < keys; ++index) {
      KeyRecord key;
      const size_t key_at = position_;
      if (!Time(&key.time, "a key")) return false;
      // Checked before the key is added, while back() is still the one before it. The first key
      // has nothing to follow.
      if (index > 0 && !KeyFollows(track->keys.back(), key, index, *parameter, key_at)) return false;
      const size_t at = position_;
      uint8_t has_value = 0;
      if (!U8(&has_value, "a key")) return false;
      if (has_value > 1)
        return Fail(at, "a key's value flag is " + std::to_string(has_value) + ", not 0 or 1");
      key.has_value = has_value == 1;
      // The value is in the file even when the flag is 0; skipping it then would put every later
      // read 4 bytes off.
      if (!I32(&key.value, "a key")) return false;
      track->keys.push_back(key);
    }
    return true;
  }

  // A track's keys lie in time order, one at each time, as the host keeps
  // them: a file may not order them otherwise.
  bool KeyFollows(const KeyRecord& previous, const KeyRecord& key, size_t index, int32_t parameter,
                  size_t at) {
    const int order = CompareTimes(key.time, previous.time);
    if (order > 0) return true;
    // index counts from 0 and the message from 1: index 1 is reported as key 2.
    return Fail(at, "key " + std::to_string(index + 1) + " of the track of parameter " +
                        std::to_string(parameter) + " lies at " + TimeText(key.time) +
                        (order < 0 ? ", before the key before it (" : ", the time of the key before it (") +
                        TimeText(previous.time) +
                        (order < 0 ? "): a track's keys are stored in time order"
                                   : "): a track holds one key at a time"));
  }

  bool Tag(TagRecord* tag, size_t object_count) {
    // Where the tag starts in the file, kept in the record along with the place of its private
    // data.
    tag->position = position_;
    if (!I32(&tag->plugin_id, "a tag") || !String(&tag->name, "the length of a tag's name") ||
        !Container(&tag->container, 1, object_count)) {
      return false;
    }
    // Past the 4-byte length that Bytes reads next, so this is the position of the first private
    // byte, not of its length.
    tag->private_data_position = position_ + 4;
    return Bytes(&tag->private_data, "the length of a tag's private data");
  }

  bool Object(ObjectRecord* object, size_t object_count) {
    if (!String(&object->name, "the length of an object's name") ||
        !Container(&object->container, 1, object_count)) {
      return false;
    }
    size_t tracks = 0;
    // Two counts of 4 bytes, for levels and keys, are the least a track takes.
    if (!Count(&tracks, 8, "the count of tracks")) return false;
    // An object has one track per parameter (by its first level's id), as
    // the host finds them.
    std::unordered_set<int32_t> parameters;
    for (size_t index = 0; index < tracks; ++index) {
      TrackRecord track;
      // Taken before the track is read, so that a duplicate is reported at its start and not after
      // its last key.
      const size_t at = position_;
      int32_t parameter = 0;
      if (!Track(&track, &parameter)) return false;
      // insert reports false for an id already in the set. Two tracks without levels clash too,
      // both being parameter 0.
      if (!parameters.insert(parameter).second) {
        return Fail(at, "a second track of parameter " + std::to_string(parameter) + " in object \"" +
                            object->name + "\": an object has one track per parameter");
      }
      object->tracks.push_back(std::move(track));
    }
    size_t tags = 0;
    // A tag takes at least its id, the length of its name, its element count and the length of its
    // private data, 4 bytes each.
    if (!Count(&tags, 16, "the count of tags")) return false;
    for (size_t index = 0; index < tags; ++index) {
      TagRecord tag;
      if (!Tag(&tag, object_count)) return false;
      object->tags.push_back(std::move(tag));
    }
    return true;
  }

  // The order matters: magic and version come before the checksum, so another kind of file or
  // version is named as such and not as damaged. The count of objects is read before the
  // document's container, whose include lists are checked against it.
  bool Head(DocumentRecord* document, size_t* object_count) {
    if (Left() < sizeof kDocumentFileMagic ||
        std::memcmp(bytes_.data(), kDocumentFileMagic, sizeof kDocumentFileMagic) != 0) {
      return Fail(0, "not a document file (no \"KSDF\" at its start)");
    }
    position_ = sizeof kDocumentFileMagic;
    uint32_t version = 0;
    if (!U32(&version, "the format version")) return false;
    if (version != kDocumentFileVersion) {
      return Fail(sizeof kDocumentFileMagic, "format version " + std::to_string(version) +
                                                 " is not version " + std::to_string(kDocumentFileVersion));
    }
    // Nothing is taken from a file whose bytes are not the ones saved.
    uint32_t stored = 0;
    if (!U32(&stored, "the checksum")) return false;
    const uint32_t computed = Checksum(bytes_.subspan(kDocumentFileChecksummedFrom));
    if (stored != computed) {
      return Fail(kDocumentFileChecksumAt, "the checksum " + Hex(stored) +
                                               " is not that of the bytes after it (" + Hex(computed) +
                                               "): the file is damaged");
    }
    if (!String(&document->name, "the length of the document's name") ||
        !Time(&document->time, "the document's time") ||
        !I32(&document->frame_rate, "the document's frame rate")) {
      return false;
    }
    if (document->frame_rate < 1) {
      // The rate has just been read, so it starts 4 bytes back.
      return Fail(position_ - 4, "the document's frame rate " + std::to_string(document->frame_rate) +
                                     " is below 1 frame per second");
    }
    // An object takes at least its name, container, track and tag counts.
    if (!Count(&object_count_, 16, "the count of objects")) return false;
    *object_count = object_count_;
    return Container(&document->container, 1, object_count_);
  }

  // Fails before ReadHead too, since both counts are then 0.
  bool NextObject(ObjectRecord* object) {
    if (objects_read_ == object_count_) return Fail(position_, "no object is left to read");
    ++objects_read_;
    return Object(object, object_count_);
  }

  bool End() {
    // Checked before the leftover bytes, which would otherwise be reported as following the end
    // when they are objects not yet read.
    if (objects_read_ != object_count_) return Fail(position_, "objects are left to read");
    if (Left() != 0) return Fail(position_, std::to_string(Left()) + " bytes follow the end of the document");
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  size_t object_count_ = 0;
  size_t objects_read_ = 0;
  DocumentFileError error_;
};

// Call this after the last change to the bytes the checksum covers, or Head will refuse the file.
// The checksum is stored lowest byte first, as U32 reads it. A file too short to reach the
// checksummed part is left as it is.
void SealDocumentFile(std::vector<uint8_t>& file) {
  if (file.size() < kDocumentFileChecksummedFrom) return;
  const uint32_t checksum = Checksum(std::span<const uint8_t>(file).subspan(kDocumentFileChecksummedFrom));
  for (size_t index = 0; index < 4; ++index)
    file[kDocumentFileChecksumAt + index] = static_cast<uint8_t>(checksum >> (8 * index));
}

DocumentFileReader::DocumentFileReader(std::span<const uint8_t> bytes)
    : reader_(std::make_unique<Reader>(bytes)) {}

// Defaulted here because destroying reader_ needs the full definition of Reader, which only this
// source file has.
DocumentFileReader::~DocumentFileReader() = default;

// The failed() test is what makes a failure final: without it a later call would read on from the
// middle of a broken item.
bool DocumentFileReader::ReadHead(DocumentRecord* document, size_t* object_count) {
  return !reader_->failed() && reader_->Head(document, object_count);
}

bool DocumentFileReader::ReadObject(ObjectRecord* object) {
  return !reader_->failed() && reader_->NextObject(object);
}

bool DocumentFileReader::ReadEnd() {
  return !reader_->failed() && reader_->End();
}

const DocumentFileError& DocumentFileReader::error() const {
  return reader_->error();
}

// All or nothing: after a failure the objects read so far are dropped. error may be null, and is
// written only on failure.
std::optional<DocumentRecord> DecodeDocumentFile(std::span<const uint8_t> bytes, DocumentFileError* error) {
  DocumentFileReader in(bytes);
  DocumentRecord document;
  size_t objects = 0;
  bool read = in.ReadHead(&document, &objects);
  for (size_t index = 0; read && index < objects; ++index)
    read = in.ReadObject(&document.objects.emplace_back());
  // When a read has failed, ReadEnd is not called and the error is the one from that read.
  if (!read || !in.ReadEnd()) {
    if (error != nullptr) *error = in.error();
    return std::nullopt;
  }
  return document;
}

}  // namespace hostsim
