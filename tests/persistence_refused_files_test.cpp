// What a load or a save refuses: damaged files and damaged tag data fail the
// load as a whole and leave nothing loaded, as do numbers no host stores and
// an open without memory; a failed save keeps the old file.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "hostsim/documents/document_store.h"
#include "hostsim/scene/streams.h"
#include "tests/support/persistence_fixture.h"
#include "tests/support/property_seed.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;
using hostsim::FaultPoint;

// Private data as the host stream encodes it, value by value.
struct StreamValue {
  bool wide = false;
  int64_t value = 0;
};

std::vector<uint8_t> StreamBytes(const std::vector<StreamValue>& values) {
  HostStream stream;
  for (const StreamValue& v : values) {
    if (v.wide) {
      stream.WriteInt64(v.value);
    } else {
      stream.WriteInt32(static_cast<int32_t>(v.value));
    }
  }
  return stream.bytes;
}

// The file cut short anywhere: the format itself no longer adds up.
TEST_F(PersistenceTest, EveryTruncationOfTheFileFailsAndLeavesNothingLoaded) {
  StartList({-4, 0, 31}, 1);
  host().SetIncludeList(tag, {host().CreateObject(document, "Sphere")});
  const std::vector<uint8_t> whole = ReadBytes(Save());
  const fs::path cut = File("cut.ksdf");
  const Baseline before = Now();
  for (size_t size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE("cut at " + std::to_string(size));
    WriteBytes(cut, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
    ExpectFailedLoad(cut, before);
  }
}

// The private data cut short at each byte of the list, in a file that is
// otherwise whole: the tag's read entry refuses it. No data at all is an older file.
TEST_F(PersistenceTest, EveryTruncationOfTheListFailsTheLoad) {
  StartList({-4, 0, 31}, 0);
  const hostsim::DocumentRecord record = Decoded(ReadBytes(Save()));
  const std::vector<uint8_t>& list = record.objects.at(0).tags.at(0).private_data;
  ASSERT_EQ(list.size(), 5u + 5u + 3u * 9u);  // version, count, frames
  const fs::path cut = File("cut.ksdf");
  const Baseline before = Now();
  for (size_t size = 1; size < list.size(); ++size) {
    SCOPED_TRACE("list cut at " + std::to_string(size));
    hostsim::DocumentRecord damaged = record;
    damaged.objects[0].tags[0].private_data.resize(size);
    const std::vector<uint8_t> bytes = hostsim::EncodeDocumentFile(damaged);
    WriteBytes(cut, bytes);
    const size_t list_at = Decoded(bytes).objects[0].tags[0].private_data_position;
    std::string error;
    EXPECT_EQ(host().LoadDocument(cut, &error), nullptr);
    EXPECT_NE(error.find("its read entry refused its private data"), std::string::npos) << error;
    const size_t position = std::stoul(error.substr(error.find(": byte ") + 7));
    EXPECT_GE(position, list_at) << error;
    EXPECT_LE(position, list_at + size) << error;
    EXPECT_EQ(Now().documents, before.documents);
    EXPECT_EQ(Now().instances, before.instances);
    EXPECT_EQ(Now().blocks, before.blocks);
  }
}

struct DamagedList {
  const char* what;
  std::vector<StreamValue> data;  // after the version
};

// The tag's data as its write entry lays it out: version 1 first.
std::vector<StreamValue> WithVersion(std::vector<StreamValue> data) {
  data.insert(data.begin(), StreamValue{false, 1});
  return data;
}

TEST_F(PersistenceTest, DamagedListsFailTheLoadBeforeAllocating) {
  const std::vector<DamagedList> cases = {
      {"huge count", {{false, INT32_MAX}}},
      {"count above the data", {{false, 3}, {true, 1}, {true, 2}}},
      // One byte changed from 3 to 2 would otherwise drop the last frame.
      {"count below the data", {{false, 2}, {true, 1}, {true, 2}, {true, 3}}},
      {"count of 0 before frames", {{false, 0}, {true, 1}}},
      {"negative count", {{false, -1}, {true, 1}}},
      {"count of the wrong type", {{true, 1}, {true, 1}}},
      {"frame of the wrong type", {{false, 2}, {true, 1}, {false, 2}, {false, 0}}},
      {"frames out of order", {{false, 2}, {true, 5}, {true, 3}}},
      {"frame listed twice", {{false, 2}, {true, 5}, {true, 5}}},
      {"frame above the frame range", {{false, 1}, {true, int64_t{INT32_MAX} + 1}}},
      {"frame below the frame range", {{false, 1}, {true, int64_t{INT32_MIN} - 1}}},
      {"version alone", {}},
  };
  StartList({1}, 0);
  const hostsim::DocumentRecord record = Decoded(ReadBytes(Save()));
  const fs::path damaged_file = File("damaged.ksdf");
  const Baseline before = Now();
  for (const DamagedList& damage : cases) {
    SCOPED_TRACE(damage.what);
    hostsim::DocumentRecord damaged = record;
    damaged.objects[0].tags[0].private_data = StreamBytes(WithVersion(damage.data));
    WriteBytes(damaged_file, hostsim::EncodeDocumentFile(damaged));
    const int64_t allocations = host().faults().Calls(FaultPoint::kAllocation);
    ExpectFailedLoad(damaged_file, before, "its read entry refused its private data");
    if (damage.data.size() == 1) {
      // Only the instance itself: the count was refused before any list storage.
      EXPECT_EQ(host().faults().Calls(FaultPoint::kAllocation) - allocations, 1);
    }
  }
  // The same data with a sound list loads.
  hostsim::DocumentRecord sound = record;
  sound.objects[0].tags[0].private_data =
      StreamBytes(WithVersion({{false, 2}, {true, INT32_MIN}, {true, INT32_MAX}}));
  WriteBytes(damaged_file, hostsim::EncodeDocumentFile(sound));
  HostNode* loaded = Load(damaged_file);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(SavedFrames(TagOf(loaded, "Cube")), (std::vector<int64_t>{INT32_MIN, INT32_MAX}));
}

// A read that refuses its data keeps nothing of it, and nothing of the list
// the tag held before.
TEST_F(PersistenceTest, ARefusedReadLeavesTheListEmpty) {
  StartList({10, 20}, 0);
  const std::vector<uint8_t> partial =
      StreamBytes(WithVersion({{false, 3}, {true, 5}, {true, 7}, {true, 6}}));  // the third out of order
  EXPECT_EQ(host().ReadTag(tag, partial), HOST_ANSWER_FALSE);
  EXPECT_TRUE(SavedFrames(tag).empty());
  host().effects().Clear();
  EvaluateAt(6);
  EXPECT_TRUE(Writes().empty()) << "an empty list switches nothing";
}

// Every one-byte change of a saved scene, truncation, empty and random data
// is refused at load, with nothing left behind.
TEST_F(PersistenceTest, ChangedTruncatedEmptyAndRandomFilesAreRefused) {
  StartList({-5, 10, 20, 30}, 1);
  host().SetIncludeList(tag, {cube});
  EvaluateAt(15);
  EXPECT_EQ(host().PressButton(tag, KESTROVE_CONVERT), 1);
  const std::vector<uint8_t> whole = ReadBytes(Save());
  const fs::path file = File("changed.ksdf");
  const Baseline before = Now();
  for (size_t at = 0; at < whole.size(); ++at) {
    SCOPED_TRACE("byte " + std::to_string(at));
    std::vector<uint8_t> changed = whole;
    changed[at] ^= static_cast<uint8_t>(1u << (at % 8));
    WriteBytes(file, changed);
    ExpectFailedLoad(file, before);
    WriteBytes(file, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(at)));
    ExpectFailedLoad(file, before);
  }
  std::mt19937 random(PropertySeed());
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> noise(static_cast<size_t>(random() % 512));
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
    if (round % 2 == 0 && noise.size() >= 4) std::copy_n("KSDF", 4, noise.begin());
    WriteBytes(file, noise);
    ExpectFailedLoad(file, before);
  }
}

// Data a later version wrote is refused, and the console names its version.
TEST_F(PersistenceTest, AnUnknownLaterVersionIsRefusedByItsNumber) {
  StartList({1}, 0);
  hostsim::DocumentRecord record = Decoded(ReadBytes(Save()));
  record.objects[0].tags[0].private_data = StreamBytes({{false, 2}, {false, 1}, {true, 7}});
  const fs::path later = File("later.ksdf");
  WriteBytes(later, hostsim::EncodeDocumentFile(record));
  host().effects().Clear();
  ExpectFailedLoad(later, Now(), "its read entry refused its private data");
  EXPECT_EQ(ConsoleLines(),
            std::vector<std::string>{"Kestrove cannot read frame data of version 2; it reads version 1"});
}

// Damage to the file's own structure, each named with its byte.
TEST_F(PersistenceTest, DamagedFilesNameTheirFaultAndPosition) {
  StartList({2}, 0);
  host().SetIncludeList(tag, {cube});
  const std::vector<uint8_t> whole = ReadBytes(Save());
  const hostsim::DocumentRecord record = Decoded(whole);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string expected;
  };
  std::vector<Case> cases;
  // Structural damage comes with a checksum that fits it, so that the decoder
  // reaches the damage; any other change is caught by the checksum first.
  auto patched = [&](size_t at, std::vector<uint8_t> with, bool sealed = true) {
    std::vector<uint8_t> bytes = whole;
    std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    if (sealed) hostsim::SealDocumentFile(bytes);
    return bytes;
  };
  const size_t name_at = 12;
  const size_t objects_at = name_at + 4 + record.name.size() + 16 + 4;
  cases.push_back({"empty file", {}, "byte 0: not a document file"});
  cases.push_back({"wrong magic", patched(0, {'K', 'S', 'D', 'X'}), "byte 0: not a document file"});
  cases.push_back({"unknown version", patched(4, {1, 0, 0, 0}), "byte 4: format version 1 is not version 2"});
  cases.push_back(
      {"one byte changed", patched(objects_at, {2}, /*sealed=*/false), "byte 8: the checksum 0x"});
  cases.push_back({"cut short", std::vector<uint8_t>(whole.begin(), whole.end() - 1), "the file is damaged"});
  cases.push_back({"no checksum", std::vector<uint8_t>(whole.begin(), whole.begin() + 10),
                   "byte 8: the file ends inside the checksum"});
  cases.push_back({"huge name", patched(name_at, {0xff, 0xff, 0xff, 0xff}),
                   "byte 12: the length of the document's name: 4294967295 is more than"});
  cases.push_back({"huge object count", patched(objects_at, {0xff, 0xff, 0xff, 0x7f}),
                   "byte " + std::to_string(objects_at) + ": the count of objects: 2147483647 is more than"});
  std::vector<uint8_t> trailing = whole;
  trailing.push_back(0);
  hostsim::SealDocumentFile(trailing);
  cases.push_back({"trailing byte", trailing, "byte " + std::to_string(whole.size()) + ": 1 bytes follow"});

  hostsim::DocumentRecord edited = record;
  std::vector<hostsim::ContainerElementRecord>& tag_elements = edited.objects[0].tags[0].container.elements;
  const auto include_list = std::find_if(tag_elements.begin(), tag_elements.end(),
                                         [](const auto& element) { return element.id == KESTROVE_OBJECTS; });
  ASSERT_NE(include_list, tag_elements.end());
  std::get<hostsim::IncludeListRecord>(include_list->value).objects = {1};
  cases.push_back({"include entry past the objects", hostsim::EncodeDocumentFile(edited),
                   "include list entry 1 names no object of the 1"});
  edited = record;
  std::swap(edited.objects[0].container.elements[0], edited.objects[0].container.elements[1]);
  cases.push_back(
      {"elements out of order", hostsim::EncodeDocumentFile(edited), "is not above the one before it"});
  edited = record;
  hostsim::ContainerRecord nested;
  for (int depth = 0; depth < hostsim::kDeepestContainer; ++depth) {
    hostsim::ContainerRecord outer;
    outer.elements.push_back({1, std::move(nested)});
    nested = std::move(outer);
  }
  edited.objects[0].container.elements.push_back({5000, std::move(nested)});
  cases.push_back(
      {"containers nested too deep", hostsim::EncodeDocumentFile(edited), "nested deeper than 16"});
  edited = record;
  edited.objects[0].tags[0].plugin_id = 4242;
  cases.push_back({"tag of no registered plug-in", hostsim::EncodeDocumentFile(edited),
                   "no plug-in is registered as 4242"});

  const fs::path damaged = File("damaged.ksdf");
  const Baseline before = Now();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(damaged, c.bytes);
    ExpectFailedLoad(damaged, before, c.expected);
  }
  std::string error;
  EXPECT_EQ(host().LoadDocument(File("missing.ksdf"), &error), nullptr);
  EXPECT_EQ(error, File("missing.ksdf").string() + ": cannot be opened: No such file or directory");
}

// Any single damaged byte either still makes a valid file or fails cleanly.
TEST_F(PersistenceTest, EveryFlippedByteLoadsOrFailsCleanly) {
  StartList({-4, 0, 31}, 1);
  HostNode* sphere = host().CreateObject(document, "Sphere");
  host().SetIncludeList(tag, {sphere, cube});
  ASSERT_EQ(host().PressButton(tag, KESTROVE_CONVERT), 1);
  const std::vector<uint8_t> whole = ReadBytes(Save());
  const fs::path flipped = File("flipped.ksdf");
  const Baseline before = Now();
  for (size_t at = 0; at < whole.size(); ++at) {
    std::vector<uint8_t> bytes = whole;
    bytes[at] ^= 0xff;
    WriteBytes(flipped, bytes);
    std::string error;
    if (HostNode* loaded = host().LoadDocument(flipped, &error)) host().DeleteNode(loaded);
    const Baseline after = Now();
    ASSERT_EQ(after.documents, before.documents) << "byte " << at;
    ASSERT_EQ(after.instances, before.instances) << "byte " << at;
    ASSERT_EQ(after.blocks, before.blocks) << "byte " << at;
  }
}

// What is no document file is refused at the open without being read: a
// folder, a device that never ends, a file above the size limit.
TEST_F(PersistenceTest, WhatIsNoDocumentFileIsRefusedUnread) {
  StartScene();
  const fs::path big = File("big.ksdf");
  { std::ofstream(big, std::ios::binary) << "KSDF"; }
  fs::resize_file(big, hostsim::kLargestDocumentFile + 1);  // sparse: nothing is written
  struct Case {
    fs::path path;
    std::string reason;
  };
  std::vector<Case> cases = {
      {fs::temp_directory_path(), "is not a document file but a folder, a device or another special file"},
      {big, "is 268435457 bytes, above the 268435456 a document file may have: nothing was read"},
      {File("missing.ksdf"), "cannot be opened"},
  };
#if !defined(_WIN32)
  cases.push_back({"/dev/zero", "is not a document file but a folder, a device or another special file"});
#endif
  const Baseline before = Now();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    std::string error;
    EXPECT_EQ(host().LoadDocument(c.path, &error), nullptr);
    EXPECT_EQ(error.rfind(c.path.string() + ": " + c.reason, 0), 0u) << error;
    EXPECT_EQ(Now().documents, before.documents);
  }
}

// Numbers a file holds that no host stores are refused at the load, named
// with their byte: times that are not finite or lie over no positive
// denominator, frame rates below 1.
TEST_F(PersistenceTest, NumbersNoHostStoresAreRefusedAtLoad) {
  StartList({10}, 0);
  EXPECT_EQ(host().PressButton(tag, KESTROVE_CONVERT), 1);
  const hostsim::DocumentRecord record = Decoded(ReadBytes(Save()));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::function<void(hostsim::DocumentRecord&)> change;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"key time NaN", [&](auto& record) { record.objects[0].tracks[0].keys[0].time.numerator = nan; },
       "a key: nan/"},
      {"key time infinite",
       [&](auto& record) { record.objects[0].tracks[0].keys[1].time.numerator = -infinity; },
       "is not a time"},
      {"key over 0", [&](auto& record) { record.objects[0].tracks[1].keys[0].time.denominator = 0; },
       "is not a time"},
      {"document time infinite", [&](auto& record) { record.time.denominator = infinity; },
       "the document's time: "},
      {"frame rate 0", [&](auto& record) { record.frame_rate = 0; },
       "the document's frame rate 0 is below 1"},
      {"frame rate negative", [&](auto& record) { record.frame_rate = -25; },
       "the document's frame rate -25 is below 1"},
  };
  const fs::path file = File("numbers.ksdf");
  const Baseline before = Now();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hostsim::DocumentRecord changed = record;
    c.change(changed);
    WriteBytes(file, hostsim::EncodeDocumentFile(changed));
    ExpectFailedLoad(file, before, c.expected);
  }
}

// Tracks a host cannot hold: the refusal names the byte where the key or the
// track begins.
struct RefusedTrackCase {
  const char* name;
  std::vector<std::vector<HostTime>> tracks;  // of parameter 901, or 902 from the second on when listed
  std::vector<int32_t> parameters;
  std::vector<uint8_t> refused_at;  // the bytes that begin at the refused byte, found in the file
  int refused_occurrence;           // which of the occurrences of those bytes
  std::string what;
};

void PrintTo(const RefusedTrackCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

std::vector<uint8_t> LittleEndian(std::initializer_list<double> reals) {
  std::vector<uint8_t> bytes;
  for (const double real : reals) {
    const uint64_t bits = std::bit_cast<uint64_t>(real);
    for (int index = 0; index < 8; ++index) bytes.push_back(static_cast<uint8_t>(bits >> (8 * index)));
  }
  return bytes;
}

// A track's start: one level, of parameter 901 as an integer.
std::vector<uint8_t> TrackStart() {
  const uint32_t words[] = {1, HOST_OBJECT_SHOW_IN_EDITOR, HOST_DATA_TYPE_INT32, 0};
  std::vector<uint8_t> bytes;
  for (const uint32_t word : words) {
    for (int index = 0; index < 4; ++index) bytes.push_back(static_cast<uint8_t>(word >> (8 * index)));
  }
  return bytes;
}

class RefusedTrackTest : public PersistenceTest, public testing::WithParamInterface<RefusedTrackCase> {};

TEST_P(RefusedTrackTest, TheFileIsRefusedAtTheByteOfTheKeyOrTrack) {
  const RefusedTrackCase& c = GetParam();
  StartScene();
  hostsim::DocumentRecord record = Decoded(ReadBytes(Save()));
  std::vector<hostsim::TrackRecord>& tracks = record.objects.at(0).tracks;
  for (size_t index = 0; index < c.tracks.size(); ++index) {
    hostsim::TrackRecord& track = tracks.emplace_back();
    const int32_t parameter = index < c.parameters.size() ? c.parameters[index] : HOST_OBJECT_SHOW_IN_EDITOR;
    track.parameter = {{parameter, HOST_DATA_TYPE_INT32, 0}};
    for (const HostTime& time : c.tracks[index]) track.keys.push_back({time, true, 1});
  }
  const std::vector<uint8_t> bytes = hostsim::EncodeDocumentFile(record);
  auto at = bytes.begin();
  for (int occurrence = 0; occurrence <= c.refused_occurrence; ++occurrence) {
    if (occurrence > 0) ++at;
    at = std::search(at, bytes.end(), c.refused_at.begin(), c.refused_at.end());
    ASSERT_NE(at, bytes.end());
  }
  const fs::path file = File("tracks.ksdf");
  WriteBytes(file, bytes);
  ExpectFailedLoad(file, Now(), "byte " + std::to_string(at - bytes.begin()) + ": " + c.what);
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, RefusedTrackTest,
    testing::Values(
        RefusedTrackCase{
            "KeysOutOfOrder",
            {{{0, 25}, {2, 25}, {1, 25}}},
            {},
            LittleEndian({1, 25}),
            0,
            "key 3 of the track of parameter 901 lies at 1/25, before the key before it (2/25): a "
            "track's keys are stored in time order"},
        RefusedTrackCase{"KeysDescending",
                         {{{7, 25}, {6, 25}, {5, 25}}},
                         {},
                         LittleEndian({6, 25}),
                         0,
                         "key 2 of the track of parameter 901 lies at 6/25, before the key before it (7/25)"},
        // 2/50 is 1/25 written otherwise: one time.
        RefusedTrackCase{
            "KeyTimeRepeated",
            {{{0, 25}, {1, 25}, {2, 50}}},
            {},
            LittleEndian({2, 50}),
            0,
            "key 3 of the track of parameter 901 lies at 2/50, the time of the key before it (1/25): "
            "a track holds one key at a time"},
        RefusedTrackCase{"SecondTrackOfAParameter",
                         {{{0, 25}}, {{1, 25}}},
                         {},
                         TrackStart(),
                         1,
                         "a second track of parameter 901 in object \"Cube\": an object has one track per "
                         "parameter"},
        // Apart by a track of 902 between them.
        RefusedTrackCase{"SecondTrackOfAParameterLater",
                         {{{0, 25}}, {{0, 25}}, {{1, 25}}},
                         {HOST_OBJECT_SHOW_IN_EDITOR, HOST_OBJECT_SHOW_IN_RENDER, HOST_OBJECT_SHOW_IN_EDITOR},
                         TrackStart(),
                         1,
                         "a second track of parameter 901"}),
    [](const testing::TestParamInfo<RefusedTrackCase>& info) { return std::string(info.param.name); });

// The plug-in's memory failing at each of its requests during an open: the
// load says it had not enough memory, never that the file is damaged, and
// leaves nothing behind.
TEST_F(PersistenceTest, AnOpenWithoutMemoryForATagSaysSo) {
  StartList({10, 20, 30}, 1);
  const fs::path path = Save();
  const Baseline before = Now();
  int failed_opens = 0;
  for (int64_t nth = 1;; ++nth) {
    SCOPED_TRACE("request " + std::to_string(nth));
    const int64_t failures = host().faults().Failures(FaultPoint::kAllocation);
    host().faults().Arm(FaultPoint::kAllocation, nth);
    std::string error;
    HostNode* loaded = host().LoadDocument(path, &error);
    host().faults().Disarm(FaultPoint::kAllocation);
    if (host().faults().Failures(FaultPoint::kAllocation) == failures) {
      // Every request of the open has been failed in turn.
      EXPECT_NE(loaded, nullptr) << error;
      break;
    }
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(error, path.string() + ": not enough memory to load tag \"Kestrove\" of object \"Cube\"");
    EXPECT_EQ(Now().documents, before.documents);
    EXPECT_EQ(Now().instances, before.instances);
    EXPECT_EQ(Now().blocks, before.blocks);
    ++failed_opens;
  }
  // The instance, and the list it reads.
  EXPECT_EQ(failed_opens, 2);
}

TEST_F(PersistenceTest, UnwritableFileFailsTheSave) {
  StartScene();
  const fs::path path = File("no such folder") / "scene.ksdf";
  std::string error;
  EXPECT_FALSE(host().SaveDocument(document, path, &error));
  EXPECT_EQ(error.rfind(path.string() + ": not saved: cannot create a new file in " +
                            path.parent_path().string() + " (",
                        0),
            0u)
      << error;
}

// A save that fails at any of its writes (each chunk, the flush, the rename
// into place) leaves the file it was to replace byte for byte, reports the
// failure and leaves nothing of its own behind: the folder holds the files
// it held.
TEST_F(PersistenceTest, AFailedSaveKeepsTheOldFileWhereverItFails) {
  StartScene();
  for (int32_t frame = 0; frame < 2000; ++frame) AddFrame(frame);
  const fs::path path = Save();
  const std::vector<uint8_t> old_bytes = ReadBytes(path);
  AddFrame(5000);
  const int64_t before = host().faults().Calls(hostsim::FaultPoint::kFileWrite);
  Save("count.ksdf");
  const int64_t writes = host().faults().Calls(hostsim::FaultPoint::kFileWrite) - before;
  ASSERT_GT(writes, 4) << "the save is to take several writes";
  for (int64_t nth = 1; nth <= writes; ++nth) {
    SCOPED_TRACE("write " + std::to_string(nth) + " of " + std::to_string(writes));
    host().faults().Arm(hostsim::FaultPoint::kFileWrite, nth);
    std::string error;
    EXPECT_FALSE(host().SaveDocument(document, path, &error));
    EXPECT_NE(error.find(path.string() + ": not saved: "), std::string::npos) << error;
    EXPECT_NE(error.find("the old file is kept"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(path), old_bytes);
    std::set<fs::path> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(path.parent_path()))
      names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<fs::path>{"count.ksdf", "scene.ksdf"}));
  }
  host().faults().DisarmAll();
  Save();
  EXPECT_EQ(ReadBytes(path), ReadBytes(File("count.ksdf")));
}

}  // namespace
}  // namespace kestrove_test
