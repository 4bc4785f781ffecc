// A document record as the bytes of a file, in the layout of document_file.h.
#include "hostsim/documents/document_file.h"

#include <bit>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace hostsim {

namespace {

// Builds the file's bytes by appending to one vector, so the order of the calls is the layout.
// Numbers are split by shifts instead of copied from memory, which keeps them little-endian
// whatever the machine's own byte order.
class Writer {
 public:
  void U8(uint8_t value) { bytes_.push_back(value); }
  void U32(uint32_t value) {
    // Lowest byte first: the version, 2, goes out as 02 00 00 00.
    for (int index = 0; index < 4; ++index) bytes_.push_back(static_cast<uint8_t>(value >> (8 * index)));
  }
  // The cast wraps modulo 2^32, so an include entry of -1 becomes FF FF FF FF.
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  void F64(double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int index = 0; index < 8; ++index) bytes_.push_back(static_cast<uint8_t>(bits >> (8 * index)));
  }
  void Count(size_t count) { U32(static_cast<uint32_t>(count)); }
  void Bytes(const void* data, size_t size) {
    const auto* first = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), first, first + size);
  }
  void String(const std::string& text) {
    Count(text.size());
    Bytes(text.data(), text.size());
  }
  void Time(const HostTime& time) {
    F64(time.numerator);
    F64(time.denominator);
  }

  void Container(const ContainerRecord& container) {
    Count(container.elements.size());
    // Nothing is sorted here: the ascending ids that the format demands must already be the
    // vector's order.
    for (const ContainerElementRecord& element : container.elements) {
      I32(element.id);
      if (const auto* value = std::get_if<int32_t>(&element.value)) {
        U8(kIntegerElement);
        I32(*value);
      } else if (const auto* real = std::get_if<double>(&element.value)) {
        U8(kRealElement);
        F64(*real);
      } else if (const auto* text = std::get_if<std::string>(&element.value)) {
        U8(kStringElement);
        String(*text);
      } else if (const auto* sub = std::get_if<ContainerRecord>(&element.value)) {
        U8(kContainerElement);
        // No byte length precedes the nested container; its own element count is what tells a
        // reader where it ends.
        Container(*sub);
      } else if (const auto* list = std::get_if<IncludeListRecord>(&element.value)) {
        U8(kIncludeListElement);
        Count(list->objects.size());
        for (const int32_t object : list->objects) I32(object);
      }
    }
  }

  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

std::vector<uint8_t> EncodeDocumentFile(const DocumentRecord& document) {
  Writer out;
  out.Bytes(kDocumentFileMagic, sizeof kDocumentFileMagic);
  out.U32(kDocumentFileVersion);
  // Holds bytes 8 to 11 so that the document starts at byte 12.
  out.U32(0);  // the checksum, once the rest is written
  out.String(document.name);
  out.Time(document.time);
  out.I32(document.frame_rate);
  // Written ahead of the container, apart from the objects themselves, so that a reader has the
  // count as soon as it has the head.
  out.Count(document.objects.size());
  out.Container(document.container);
  for (const ObjectRecord& object : document.objects) {
    out.String(object.name);
    out.Container(object.container);
    out.Count(object.tracks.size());
    for (const TrackRecord& track : object.tracks) {
      out.Count(track.parameter.size());
      for (const HostParamLevel& level : track.parameter) {
        out.I32(level.id);
        out.I32(level.data_type);
        out.I32(level.creator);
      }
      out.Count(track.keys.size());
      for (const KeyRecord& key : track.keys) {
        out.Time(key.time);
        out.U8(key.has_value ? 1 : 0);
        // Written even when has_value is false, so every key takes 21 bytes: 16 of time, 1 flag
        // and 4 of value.
        out.I32(key.value);
      }
    }
    out.Count(object.tags.size());
    for (const TagRecord& tag : object.tags) {
      out.I32(tag.plugin_id);
      out.String(tag.name);
      out.Container(tag.container);
      out.Count(tag.private_data.size());
      out.Bytes(tag.private_data.data(), tag.private_data.size());
    }
  }
  std::vector<uint8_t> bytes = out.Take();
  // Has to come last: the checksum covers everything from byte 12 on, and a byte changed
  // afterwards would make decoding refuse the file.
  SealDocumentFile(bytes);
  return bytes;
}

}  // namespace hostsim
