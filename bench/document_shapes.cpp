/*
 * Builds document records of a chosen shape whose encoded file should come to about a given number
 * of bytes. Nothing is encoded to find the size: the code takes off a fixed overhead, then either
 * divides the rest by the bytes of one item or adds objects until a running estimate reaches the
 * target. Small helpers make the frame data, tags, tracks and empty document, and the public
 * functions assemble them into a record returned by value. The estimates hold the file's field
 * sizes as literals, so they have to follow the encoding when it changes.
 */
#include "bench/document_shapes.h"

#include <algorithm>
#include <string>

#include "hostsim/scene/streams.h"
#include "res/description/kestrove.h"
#include "source/plugin_id.h"

namespace kestrove_bench {

namespace {

// Used both for the document's frame rate and for the key times, so that a key's frame number
// means the same frame in the document.
constexpr double kRate = 25;

// The tag's private data as its write entry lays it out: version 1, the
// count, the frames ascending.
std::vector<uint8_t> FrameListData(int32_t count, int32_t step) {
  HostStream stream;
  stream.WriteInt32(1);
  stream.WriteInt32(count);
  // Widened to 64 bits before the multiplication, so a long list cannot overflow int32_t. A count
  // of 3 with step 2 writes 0, 2, 4.
  for (int32_t index = 0; index < count; ++index) stream.WriteInt64(int64_t{step} * index);
  return stream.bytes;
}

hostsim::TagRecord KestroveTag(std::string name, std::vector<uint8_t> private_data) {
  hostsim::TagRecord tag;
  tag.plugin_id = KESTROVE_PLUGIN_ID;
  tag.name = std::move(name);
  tag.private_data = std::move(private_data);
  return tag;
}

// Key values alternate 0, 1, 0, ..., so neighbouring keys differ; step 2 puts them at frames 0, 2,
// 4. key_count must not be negative, since the reserve converts it to an unsigned size.
hostsim::TrackRecord Track(int32_t parameter, int32_t key_count, int32_t step) {
  hostsim::TrackRecord track;
  track.parameter = {{parameter, HOST_DATA_TYPE_INT32, 0}};
  track.keys.reserve(static_cast<size_t>(key_count));
  for (int32_t index = 0; index < key_count; ++index)
    track.keys.push_back({HostTime{static_cast<double>(step) * index, kRate}, true, index % 2});
  return track;
}

hostsim::DocumentRecord EmptyDocument() {
  hostsim::DocumentRecord document;
  document.name = "Scene";
  document.frame_rate = static_cast<int32_t>(kRate);
  return document;
}

// Bytes of the file around the document's objects: magic, version,
// checksum, name, time, rate, count and container.
constexpr size_t kFileOverhead = 12 + 4 + 5 + 16 + 4 + 4 + 4;

// Rounds down: 1,000 bytes less the 49 of overhead, at 21 an item, give 951 / 21 = 45. A size
// within the overhead gives 1, which also keeps the unsigned subtraction from wrapping around.
int32_t CountFor(size_t bytes, size_t item_bytes) {
  return static_cast<int32_t>(bytes > kFileOverhead ? (bytes - kFileOverhead) / item_bytes : 1);
}

}  // namespace

// Matches the exact lower-case word and gives nullopt for anything else, which the caller has to
// handle. A new shape needs a name here and a case in ShapedDocument.
std::optional<DocumentShape> DocumentShapeFromName(std::string_view name) {
  if (name == "saved") return DocumentShape::kSaved;
  if (name == "objects") return DocumentShape::kObjects;
  if (name == "keys") return DocumentShape::kKeys;
  if (name == "tags") return DocumentShape::kTags;
  if (name == "container") return DocumentShape::kContainer;
  return std::nullopt;
}

hostsim::DocumentRecord ShapedDocument(DocumentShape shape, size_t bytes) {
  hostsim::DocumentRecord document = EmptyDocument();
  switch (shape) {
    case DocumentShape::kSaved: {
      constexpr int32_t kObjects = 10;
      // Per listed frame and object: a frame of private data (9 bytes) and
      // a key on each of the two tracks (21 bytes each).
      const int32_t frames = CountFor(bytes, kObjects * (9 + 2 * 21));
      for (int32_t index = 0; index < kObjects; ++index) {
        hostsim::ObjectRecord& object = document.objects.emplace_back();
        object.name = "Object " + std::to_string(index);
        // The start key and one key per listed frame.
        object.tracks.push_back(Track(HOST_OBJECT_SHOW_IN_EDITOR, frames + 1, 2));
        object.tracks.push_back(Track(HOST_OBJECT_SHOW_IN_RENDER, frames + 1, 2));
        hostsim::TagRecord tag = KestroveTag("blink " + std::to_string(index), FrameListData(frames, 2));
        hostsim::ContainerElementRecord& include_list = tag.container.elements.emplace_back();
        include_list.id = KESTROVE_OBJECTS;
        // The remainder makes the last object, 9, refer to object 0, so no object lists itself.
        include_list.value = hostsim::IncludeListRecord{{(index + 1) % kObjects}};
        object.tags.push_back(std::move(tag));
      }
      break;
    }
    case DocumentShape::kObjects: {
      // A name and four counts each.
      for (size_t size = kFileOverhead; size < bytes;) {
        hostsim::ObjectRecord& object = document.objects.emplace_back();
        object.name = "O" + std::to_string(document.objects.size());
        size += 4 + object.name.size() + 12;
      }
      break;
    }
    case DocumentShape::kKeys:
      // Replaces the empty document made above, as OneTrackOfKeys starts its own.
      document = OneTrackOfKeys(CountFor(bytes, 21));
      break;
    case DocumentShape::kTags: {
      // An object with one tag: its plug-in id, name, container and data.
      const std::vector<uint8_t> frame = FrameListData(1, 1);
      for (size_t size = kFileOverhead; size < bytes;) {
        hostsim::ObjectRecord& object = document.objects.emplace_back();
        object.name = "O" + std::to_string(document.objects.size());
        object.tags.push_back(KestroveTag("t" + std::to_string(document.objects.size()), frame));
        // Reads both names back from the record, so the estimate follows them as their numbers
        // gain digits.
        size += 4 + object.name.size() + 12 + 4 + 4 + object.tags.back().name.size() + 4 + 4 + frame.size();
      }
      break;
    }
    case DocumentShape::kContainer: {
      hostsim::ObjectRecord& object = document.objects.emplace_back();
      object.name = "Cube";
      const int32_t count = CountFor(bytes, 9);
      object.container.elements.reserve(static_cast<size_t>(count));
      // Above the ids of the host's own parameters.
      for (int32_t index = 0; index < count; ++index) {
        hostsim::ContainerElementRecord& element = object.container.elements.emplace_back();
        element.id = 10000 + index;
        element.value = index;
      }
      break;
    }
  }
  return document;
}

hostsim::DocumentRecord SameNamedTags(int32_t count, std::string_view name) {
  hostsim::DocumentRecord document = EmptyDocument();
  hostsim::ObjectRecord& object = document.objects.emplace_back();
  object.name = "Cube";
  object.tags.reserve(static_cast<size_t>(count));
  for (int32_t index = 0; index < count; ++index) object.tags.push_back(KestroveTag(std::string(name), {}));
  return document;
}

hostsim::DocumentRecord OneTrackOfKeys(int32_t count, bool descending) {
  hostsim::DocumentRecord document = EmptyDocument();
  hostsim::ObjectRecord& object = document.objects.emplace_back();
  object.name = "Cube";
  hostsim::TrackRecord track = Track(HOST_OBJECT_SHOW_IN_EDITOR, count, 1);
  // Reverses whole keys, so each time keeps its value and only the stored order changes: frames 0,
  // 1, 2 become 2, 1, 0.
  if (descending) std::reverse(track.keys.begin(), track.keys.end());
  object.tracks.push_back(std::move(track));
  return document;
}

}  // namespace kestrove_bench
