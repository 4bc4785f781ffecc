// The frame list goes wherever the tag's parameters go: into document files
// and back, into copies of the tag's object, into the copy a render runs on.
// Damaged data fails the load as a whole and leaves nothing loaded.
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <set>

#include "hostsim/documents/document_file.h"
#include "hostsim/documents/document_store.h"
#include "hostsim/scene/streams.h"
#include "tests/support/plugin_host.h"
#include "tests/support/property_seed.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;
using hostsim::FaultPoint;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

hostsim::DocumentRecord Decoded(const std::vector<uint8_t>& bytes) {
  hostsim::DocumentFileError error;
  std::optional<hostsim::DocumentRecord> record = hostsim::DecodeDocumentFile(bytes, &error);
  EXPECT_TRUE(record.has_value()) << "byte " << error.position << ": " << error.what;
  return record.value_or(hostsim::DocumentRecord{});
}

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

class PersistenceTest : public PluginHostTest {
 protected:
  void SetUp() override {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    std::replace(name.begin(), name.end(), '/', '-');
    folder_ = fs::temp_directory_path() / ("kestrove-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    PluginHostTest::TearDown();
    fs::remove_all(folder_);
  }

  fs::path File(const std::string& name) const { return folder_ / name; }

  // The scene with the tag's list entered in the given order and its start state.
  void StartList(const std::vector<int32_t>& frames, int32_t start_hidden) {
    StartScene();
    for (const int32_t frame : frames) AddFrame(frame);
    host().SetTagParameter(tag, KESTROVE_START_HIDDEN, start_hidden);
  }

  fs::path Save(const std::string& name = "scene.ksdf") {
    const fs::path path = File(name);
    std::string error;
    EXPECT_TRUE(host().SaveDocument(document, path, &error)) << error;
    return path;
  }

  HostNode* Load(const fs::path& path) {
    std::string error;
    HostNode* loaded = host().LoadDocument(path, &error);
    EXPECT_NE(loaded, nullptr) << error;
    return loaded;
  }

  // The single tag of the object named name in doc.
  HostNode* TagOf(HostNode* doc, const std::string& name) {
    HostNode* object = host().FindObject(doc, name);
    if (object == nullptr || host().Tags(object).size() != 1) {
      ADD_FAILURE() << "no single tag on " << name;
      return nullptr;
    }
    return host().Tags(object)[0];
  }

  // What a load must leave when it fails: the scene, the instances and the
  // plug-in's memory as they were.
  struct Baseline {
    size_t documents = 0;
    size_t instances = 0;
    size_t blocks = 0;
  };
  Baseline Now() {
    return {host().Documents().size(), host().LiveTagInstances(), host().allocator().LiveCount()};
  }
  void ExpectFailedLoad(const fs::path& path, const Baseline& before, const std::string& expected = "") {
    std::string error;
    EXPECT_EQ(host().LoadDocument(path, &error), nullptr);
    EXPECT_EQ(error.rfind(path.string() + ": byte ", 0), 0u) << error;
    EXPECT_NE(error.find(expected), std::string::npos) << error;
    const Baseline after = Now();
    EXPECT_EQ(after.documents, before.documents) << error;
    EXPECT_EQ(after.instances, before.instances) << error;
    EXPECT_EQ(after.blocks, before.blocks) << error;
  }

 private:
  fs::path folder_;
};

std::vector<int32_t> ManyFrames() {
  std::vector<int32_t> frames;
  for (int32_t i = 0; i < 40; ++i) frames.push_back((i * 17) % 40 * 3 - 50);  // -50..67, shuffled
  return frames;
}

struct ListCase {
  const char* name;
  std::vector<int32_t> frames;  // in the order entered
  int32_t start_hidden;
};

void PrintTo(const ListCase& list, std::ostream* out) {
  *out << list.name;
}

std::vector<ListCase> ListCases() {
  return {{"Empty", {}, 0},
          {"EmptyStartHidden", {}, 1},
          {"One", {7}, 0},
          {"OneStartHidden", {7}, 1},
          {"Negative", {12, -5, 0, -30}, 0},
          {"NegativeStartHidden", {12, -5, 0, -30}, 1},
          {"Many", ManyFrames(), 0},
          {"ManyStartHidden", ManyFrames(), 1}};
}

// The drop-down's labels for frames listed ascending from a start state.
std::vector<std::string> LabelsFor(const std::vector<int64_t>& ascending, int32_t start_hidden) {
  if (ascending.empty()) return {"      "};
  std::vector<std::string> labels;
  for (size_t i = 0; i < ascending.size(); ++i) {
    const bool hidden = (start_hidden == 0 ? i + 1 : i) % 2 != 0;
    labels.push_back((hidden ? "Frame Off - " : "Frame On - ") + std::to_string(ascending[i]));
  }
  return labels;
}

class ListRoundTripTest : public PersistenceTest, public testing::WithParamInterface<ListCase> {
 protected:
  // The new instance holds the list and the parameters. Its start state is
  // taken from 1008 at its first evaluation, which marks its panel when 1008
  // is set, and then its panel matches.
  void ExpectSameList(HostNode* copy, HostNode* copy_document) {
    std::vector<int64_t> expected(GetParam().frames.begin(), GetParam().frames.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SavedFrames(copy), expected);
    EXPECT_EQ(host().IntParameter(copy, KESTROVE_START_HIDDEN), GetParam().start_hidden);
    EXPECT_EQ(FrameLabels(copy), LabelsFor(expected, 0));
    host().effects().Clear();
    host().SetTime(copy_document, HostTime{0, static_cast<double>(rate)});
    host().Evaluate(copy_document);
    EXPECT_EQ(DirtyMarks(), GetParam().start_hidden != 0 ? 1u : 0u);
    EXPECT_EQ(FrameLabels(copy), LabelsFor(expected, GetParam().start_hidden));
    EXPECT_EQ(FrameLabels(copy), FrameLabels(tag));
  }
};

INSTANTIATE_TEST_SUITE_P(Lists, ListRoundTripTest, testing::ValuesIn(ListCases()),
                         [](const testing::TestParamInfo<ListCase>& info) { return info.param.name; });

TEST_P(ListRoundTripTest, SaveAndLoadKeepTheList) {
  StartList(GetParam().frames, GetParam().start_hidden);
  EvaluateAt(0);
  HostNode* loaded = Load(Save());
  ASSERT_NE(loaded, nullptr);
  HostNode* loaded_tag = TagOf(loaded, "Cube");
  ASSERT_NE(loaded_tag, nullptr);
  ExpectSameList(loaded_tag, loaded);
}

TEST_P(ListRoundTripTest, DuplicateKeepsTheList) {
  StartList(GetParam().frames, GetParam().start_hidden);
  EvaluateAt(0);
  std::string error;
  HostNode* copy = host().DuplicateObject(cube, "Cube copy", &error);
  ASSERT_NE(copy, nullptr) << error;
  ExpectSameList(host().Tags(copy).at(0), document);
}

// The render runs on a copy, so it shows the switching that playing the same
// frames in the editor shows, included objects too, and the document stays as it was.
TEST_P(ListRoundTripTest, RenderShowsTheSwitchingOfEditorPlayback) {
  StartList(GetParam().frames, GetParam().start_hidden);
  HostNode* sphere = host().CreateObject(document, "Sphere");
  host().SetIncludeList(tag, {sphere});
  const std::vector<int64_t> saved_before = SavedFrames(tag);

  std::string error;
  const auto rendered = host().RenderFrames(document, -55, 75, &error);
  ASSERT_TRUE(rendered.has_value()) << error;

  EXPECT_EQ(host().Documents().size(), 1u);
  EXPECT_EQ(host().LiveTagInstances(), 1u);
  EXPECT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_RENDER), HOST_SHOW_DEFAULT);
  EXPECT_EQ(SavedFrames(tag), saved_before);
  // The tag itself was never evaluated: its first evaluation takes over its start state.
  host().effects().Clear();
  const std::vector<hostsim::ObjectTimeline> played = host().PlayFrames(document, -55, 75);
  EXPECT_EQ(DirtyMarks(), GetParam().start_hidden != 0 ? 1u : 0u);
  ASSERT_EQ(rendered->size(), played.size());
  for (size_t object = 0; object < played.size(); ++object) {
    SCOPED_TRACE(played[object].object);
    EXPECT_EQ((*rendered)[object].object, played[object].object);
    ASSERT_EQ((*rendered)[object].frames.size(), played[object].frames.size());
    for (size_t frame = 0; frame < played[object].frames.size(); ++frame) {
      EXPECT_EQ((*rendered)[object].frames[frame].frame, played[object].frames[frame].frame);
      EXPECT_EQ((*rendered)[object].frames[frame].render, played[object].frames[frame].render)
          << "frame " << played[object].frames[frame].frame;
    }
  }
  if (!GetParam().frames.empty()) {
    // The listed frames do switch: the render is not a constant.
    const auto& cube_frames = (*rendered)[0].frames;
    EXPECT_TRUE(std::any_of(cube_frames.begin(), cube_frames.end(),
                            [](const hostsim::RenderedFrame& f) { return f.render == HOST_SHOW_OFF; }));
    EXPECT_EQ((*rendered)[1].frames.back().render, cube_frames.back().render);
  }
}

// A copied or loaded instance starts as a changed list: its first evaluation
// runs the frame rule, even at the frame the original last found unlisted.
TEST_F(PersistenceTest, NewInstanceRunsTheFrameRuleAtItsFirstEvaluation) {
  StartList({5}, 0);
  EvaluateAt(0);  // unlisted: the original may skip frame 0 from now on
  HostNode* loaded = Load(Save());
  ASSERT_NE(loaded, nullptr);
  HostNode* copy = host().DuplicateObject(cube, "Cube copy");
  ASSERT_NE(copy, nullptr);

  // Both new instances write at frame 0; the original does not.
  host().effects().Clear();
  EvaluateAt(0);
  host().Evaluate(loaded);
  EXPECT_EQ(Writes(), (std::vector<std::string>{"Cube copy 901 = 0", "Cube copy 902 = 0", "Cube 901 = 0",
                                                "Cube 902 = 0"}));
}

// A read into a live instance (as an undo step restores the tag) is a list
// change too: the frame rule runs again at the frame last found unlisted.
TEST_F(PersistenceTest, ReadIntoAUsedInstanceRunsTheFrameRuleAgain) {
  StartList({5}, 0);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(host().WriteTag(tag, &bytes), 1);
  RemoveSelected(0);
  EvaluateAt(5);
  EvaluateAt(5);
  EXPECT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_DEFAULT);
  ASSERT_EQ(host().ReadTag(tag, bytes), 1);
  EXPECT_EQ(SavedFrames(tag), (std::vector<int64_t>{5}));
  EvaluateAt(5);
  EXPECT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_OFF);
}

TEST_F(PersistenceTest, OlderFileWithoutTheListLoadsWithAnEmptyList) {
  StartList({3, 9}, 1);
  hostsim::DocumentRecord record = Decoded(ReadBytes(Save()));
  ASSERT_EQ(record.objects.at(0).tags.size(), 1u);
  EXPECT_FALSE(record.objects[0].tags[0].private_data.empty());
  record.objects[0].tags[0].private_data.clear();
  const fs::path older = File("older.ksdf");
  WriteBytes(older, hostsim::EncodeDocumentFile(record));

  HostNode* loaded = Load(older);
  ASSERT_NE(loaded, nullptr);
  HostNode* loaded_tag = TagOf(loaded, "Cube");
  EXPECT_TRUE(SavedFrames(loaded_tag).empty());
  EXPECT_EQ(host().IntParameter(loaded_tag, KESTROVE_START_HIDDEN), 1);
  EXPECT_TRUE(host().effects().Of<hostsim::HostMessage>().empty());
  host().Evaluate(loaded);
  EXPECT_EQ(Mode(host().FindObject(loaded, "Cube"), HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_OFF);
}

// ---- the parameters added after the first release ---------------------------

constexpr int32_t kLaterParameters[] = {KESTROVE_PATTERN_FROM, KESTROVE_PATTERN_TO,     KESTROVE_PATTERN_STEP,
                                        KESTROVE_SHIFT_BY,     KESTROVE_BAKE_FOLLOWERS, KESTROVE_SWITCH,
                                        KESTROVE_SHOWN_AS,     KESTROVE_DELAY};

struct OlderSceneCase {
  const char* name;
  std::map<int32_t, int32_t> kept;       // of the later parameters, those the file holds
  std::vector<int32_t> loaded;           // the eight after the load, in the order above
  std::vector<std::string> read_writes;  // what the load writes into the tag's container
};

void PrintTo(const OlderSceneCase& c, std::ostream* os) {
  *os << c.name;
}

class OlderSceneTest : public PersistenceTest, public testing::WithParamInterface<OlderSceneCase> {};

// A scene saved before the later parameters holds none of them: the tag's
// read entry fills each one missing with its default and leaves the others.
TEST_P(OlderSceneTest, ATagLoadsWithTheDefaultsOfTheParametersItsFileLacks) {
  const OlderSceneCase& c = GetParam();
  StartList({4, 8}, 1);
  hostsim::DocumentRecord record = Decoded(ReadBytes(Save()));
  std::vector<hostsim::ContainerElementRecord>& elements = record.objects.at(0).tags.at(0).container.elements;
  std::erase_if(elements, [](const hostsim::ContainerElementRecord& element) {
    return element.id >= KESTROVE_PATTERN_FROM && element.id <= KESTROVE_DELAY;
  });
  for (const auto& [id, value] : c.kept) elements.push_back({id, value});
  const fs::path older = File("older.ksdf");
  WriteBytes(older, hostsim::EncodeDocumentFile(record));

  host().effects().Clear();
  HostNode* loaded = Load(older);
  ASSERT_NE(loaded, nullptr);
  HostNode* loaded_tag = TagOf(loaded, "Cube");
  std::vector<int32_t> values;
  for (int32_t id : kLaterParameters) values.push_back(host().IntParameter(loaded_tag, id).value_or(-1));
  EXPECT_EQ(values, c.loaded);
  std::vector<std::string> writes;
  for (const hostsim::ParameterWrite& write : host().effects().Of<hostsim::ParameterWrite>()) {
    if (write.node == loaded_tag->name)
      writes.push_back(std::to_string(write.id) + " = " + hostsim::DatumText(write.value));
  }
  // The init hook's ten writes, then the read's.
  ASSERT_GE(writes.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(writes.begin() + 10, writes.end()), c.read_writes);
  EXPECT_EQ(SavedFrames(loaded_tag), (std::vector<int64_t>{4, 8}));
  EXPECT_EQ(host().IntParameter(loaded_tag, KESTROVE_START_HIDDEN), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OlderSceneTest,
    testing::Values(OlderSceneCase{"NoneOfThem",
                                   {},
                                   {0, 100, 10, 0, 0, 0, 0, 0},
                                   {"1021 = 0", "1022 = 100", "1023 = 10", "1025 = 0", "1028 = 0", "1029 = 0",
                                    "1030 = 0", "1031 = 0"}},
                    OlderSceneCase{
                        "SomeOfThem",
                        {{KESTROVE_PATTERN_FROM, 7}, {KESTROVE_BAKE_FOLLOWERS, 1}},
                        {7, 100, 10, 0, 1, 0, 0, 0},
                        {"1022 = 100", "1023 = 10", "1025 = 0", "1029 = 0", "1030 = 0", "1031 = 0"}},
                    // Each answers one of the two fallbacks the read tries, and is there.
                    OlderSceneCase{"ValuesAtTheEndsOfTheRange",
                                   {{KESTROVE_PATTERN_FROM, INT32_MIN},
                                    {KESTROVE_PATTERN_TO, INT32_MAX},
                                    {KESTROVE_PATTERN_STEP, INT32_MAX},
                                    {KESTROVE_SHIFT_BY, INT32_MIN},
                                    {KESTROVE_BAKE_FOLLOWERS, INT32_MAX},
                                    {KESTROVE_SWITCH, INT32_MIN},
                                    {KESTROVE_SHOWN_AS, INT32_MAX},
                                    {KESTROVE_DELAY, INT32_MIN}},
                                   {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN,
                                    INT32_MAX, INT32_MIN},
                                   {}},
                    // Saved before the last three parameters only.
                    OlderSceneCase{"AllButTheLatest",
                                   {{KESTROVE_PATTERN_FROM, -3},
                                    {KESTROVE_PATTERN_TO, 9},
                                    {KESTROVE_PATTERN_STEP, 4},
                                    {KESTROVE_SHIFT_BY, 6},
                                    {KESTROVE_BAKE_FOLLOWERS, 1}},
                                   {-3, 9, 4, 6, 1, 0, 0, 0},
                                   {"1029 = 0", "1030 = 0", "1031 = 0"}},
                    OlderSceneCase{"AllOfThem",
                                   {{KESTROVE_PATTERN_FROM, -3},
                                    {KESTROVE_PATTERN_TO, 9},
                                    {KESTROVE_PATTERN_STEP, 4},
                                    {KESTROVE_SHIFT_BY, 6},
                                    {KESTROVE_BAKE_FOLLOWERS, 1},
                                    {KESTROVE_SWITCH, 2},
                                    {KESTROVE_SHOWN_AS, 1},
                                    {KESTROVE_DELAY, -5}},
                                   {-3, 9, 4, 6, 1, 2, 1, -5},
                                   {}}),
    [](const testing::TestParamInfo<OlderSceneCase>& info) { return std::string(info.param.name); });

// A scene saved before Switch, Shown as, Delay per object and Opposite objects:
// its tag has them at their defaults (though the scene it was cut from had
// other values) and plays as such a scene always played, both visibilities
// switched, shown as on, the listed object in step.
TEST_F(PersistenceTest, ASceneSavedBeforeTheLatestControlsOpensWithTheirDefaultsAndPlaysAsBefore) {
  StartList({10, 20}, 1);
  HostNode* lamp = host().CreateObject(document, "Lamp");
  HostNode* bulb = host().CreateObject(document, "Bulb");
  host().SetIncludeList(tag, {lamp}, KESTROVE_OBJECTS);
  host().SetIncludeList(tag, {bulb}, KESTROVE_OPPOSITE);
  host().SetTagParameter(tag, KESTROVE_SWITCH, 2);
  host().SetTagParameter(tag, KESTROVE_SHOWN_AS, 1);
  host().SetTagParameter(tag, KESTROVE_DELAY, 5);
  hostsim::DocumentRecord record = Decoded(ReadBytes(Save()));
  const size_t before = record.objects.at(0).tags.at(0).container.elements.size();
  std::erase_if(record.objects.at(0).tags.at(0).container.elements,
                [](const hostsim::ContainerElementRecord& element) {
                  return element.id >= KESTROVE_SWITCH && element.id <= KESTROVE_OPPOSITE;
                });
  ASSERT_EQ(record.objects[0].tags[0].container.elements.size(), before - 4);
  const fs::path older = File("older.ksdf");
  WriteBytes(older, hostsim::EncodeDocumentFile(record));

  HostNode* loaded = Load(older);
  ASSERT_NE(loaded, nullptr);
  HostNode* loaded_tag = TagOf(loaded, "Cube");
  for (int32_t id : {KESTROVE_SWITCH, KESTROVE_SHOWN_AS, KESTROVE_DELAY})
    EXPECT_EQ(host().IntParameter(loaded_tag, id), 0) << id;
  for (const hostsim::ContainerEntry& entry : host().ContainerEntries(loaded_tag))
    EXPECT_TRUE(entry.id != KESTROVE_OPPOSITE || entry.objects.empty());

  std::string hidden_shown_hidden;
  for (int32_t frame = 0; frame <= 30; ++frame)
    hidden_shown_hidden += frame >= 10 && frame < 20 ? " 00" : " 11";
  std::string never_written;
  for (int32_t frame = 0; frame <= 30; ++frame) never_written += " 22";
  std::vector<std::string> played;
  for (const hostsim::ObjectTimeline& timeline : host().PlayFrames(loaded, 0, 30)) {
    std::string line = timeline.object + ":";
    for (const hostsim::FrameVisibility& frame : timeline.frames)
      line += " " + std::to_string(frame.editor) + std::to_string(frame.render);
    played.push_back(line);
  }
  EXPECT_EQ(played, (std::vector<std::string>{"Cube:" + hidden_shown_hidden, "Lamp:" + hidden_shown_hidden,
                                              "Bulb:" + never_written}));
}

// The older scene's tag then works with the defaults: Add frames makes 0 to 100 every 10.
TEST_F(PersistenceTest, AnOlderScenesTagAddsTheDefaultPattern) {
  StartList({5}, 0);
  hostsim::DocumentRecord record = Decoded(ReadBytes(Save()));
  std::erase_if(record.objects.at(0).tags.at(0).container.elements,
                [](const hostsim::ContainerElementRecord& element) { return element.id > KESTROVE_OBJECTS; });
  const fs::path older = File("older.ksdf");
  WriteBytes(older, hostsim::EncodeDocumentFile(record));
  HostNode* loaded = Load(older);
  ASSERT_NE(loaded, nullptr);
  HostNode* loaded_tag = TagOf(loaded, "Cube");
  host().effects().Clear();
  ASSERT_EQ(host().PressButton(loaded_tag, KESTROVE_ADD_PATTERN), 1);
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"Added 11 frames"});
  EXPECT_EQ(SavedFrames(loaded_tag), (std::vector<int64_t>{0, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

// The new parameters live in the container and the frames they make in the
// list: both go into files and copies, and the loaded tag's buttons use them.
TEST_F(PersistenceTest, ThePatternAndItsFramesGoIntoFilesAndCopies) {
  StartScene();
  const std::map<int32_t, int32_t> set = {{KESTROVE_PATTERN_FROM, -20},
                                          {KESTROVE_PATTERN_TO, 20},
                                          {KESTROVE_PATTERN_STEP, 8},
                                          {KESTROVE_SHIFT_BY, 3},
                                          {KESTROVE_BAKE_FOLLOWERS, 1}};
  for (const auto& [id, value] : set) host().SetTagParameter(tag, id, value);
  ASSERT_EQ(host().PressButton(tag, KESTROVE_ADD_PATTERN), 1);
  ASSERT_EQ(host().PressButton(tag, KESTROVE_SHIFT_FRAMES), 1);
  const std::vector<int64_t> frames = {-17, -9, -1, 7, 15, 23};
  ASSERT_EQ(SavedFrames(tag), frames);

  HostNode* loaded = Load(Save());
  ASSERT_NE(loaded, nullptr);
  std::string error;
  HostNode* copy_object = host().DuplicateObject(cube, "Cube copy", &error);
  ASSERT_NE(copy_object, nullptr) << error;
  for (HostNode* other : {TagOf(loaded, "Cube"), host().Tags(copy_object).at(0)}) {
    for (const auto& [id, value] : set) EXPECT_EQ(host().IntParameter(other, id), value) << id;
    EXPECT_EQ(SavedFrames(other), frames);
    // Shift by 3 once more, and the pattern again beside the shifted frames.
    ASSERT_EQ(host().PressButton(other, KESTROVE_SHIFT_FRAMES), 1);
    ASSERT_EQ(host().PressButton(other, KESTROVE_ADD_PATTERN), 1);
    EXPECT_EQ(SavedFrames(other), (std::vector<int64_t>{-20, -14, -12, -6, -4, 2, 4, 10, 12, 18, 20, 26}));
  }
  EXPECT_EQ(SavedFrames(tag), frames) << "the original stays as it was";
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

// Frames added out of order and saved before anything read them come back
// in order.
TEST_F(PersistenceTest, AListSavedUnreadLoadsInOrder) {
  StartList({30, 10, 20}, 0);
  HostNode* loaded = Load(Save());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(SavedFrames(TagOf(loaded, "Cube")), (std::vector<int64_t>{10, 20, 30}));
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

// The round trip across instances, as plug-in validators run it: random tag
// states saved, the document destroyed, the file opened in a fresh document
// and saved again give the same bytes.
TEST_F(PersistenceTest, RandomStatesSaveOpenAndSaveAgainToTheSameBytes) {
  StartPlugin();
  for (uint32_t seed : {1u, 2u, 3u, 20261218u}) {
    std::cout << "round trip: seed " << seed << "\n";
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 25; ++round) {
      HostNode* scene = host().CreateDocument("Round");
      host().SetFrameRate(scene, std::uniform_int_distribution<int32_t>(1, 60)(random));
      std::vector<HostNode*> objects;
      const int object_count = std::uniform_int_distribution<int>(1, 4)(random);
      for (int i = 0; i < object_count; ++i)
        objects.push_back(host().CreateObject(scene, "O" + std::to_string(i)));
      for (HostNode* object : objects) {
        if (random() % 3 == 0) continue;
        HostNode* state = host().CreateTag(object, KESTROVE_PLUGIN_ID);
        ASSERT_NE(state, nullptr);
        const int frames = std::uniform_int_distribution<int>(0, 12)(random);
        for (int i = 0; i < frames; ++i)
          AddFrame(std::uniform_int_distribution<int32_t>(-100, 500)(random), state);
        host().SetTagParameter(state, KESTROVE_START_HIDDEN, static_cast<int32_t>(random() % 2));
        std::vector<HostNode*> listed;
        for (HostNode* other : objects) {
          if (random() % 2 == 0) listed.push_back(other);
        }
        host().SetIncludeList(state, listed);
        host().SetTime(scene, HostTime{static_cast<double>(random() % 200), 25});
        host().Evaluate(scene);
        if (random() % 2 == 0) {
          EXPECT_EQ(host().PressButton(state, KESTROVE_CONVERT), 1);
        }
      }
      const fs::path first = File("first.ksdf");
      const fs::path second = File("second.ksdf");
      std::string error;
      ASSERT_TRUE(host().SaveDocument(scene, first, &error)) << error;
      host().DeleteNode(scene);
      HostNode* opened = Load(first);
      ASSERT_NE(opened, nullptr);
      ASSERT_TRUE(host().SaveDocument(opened, second, &error)) << error;
      host().DeleteNode(opened);
      ASSERT_EQ(ReadBytes(first), ReadBytes(second)) << "round " << round;
      host().effects().Clear();
    }
  }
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

TEST_F(PersistenceTest, CopiesAreIndependentOfTheOriginal) {
  StartList({10, 20}, 0);
  HostNode* sphere = host().CreateObject(document, "Sphere");
  host().SetIncludeList(tag, {sphere});
  HostNode* copy = host().DuplicateObject(cube, "Cube copy");
  ASSERT_NE(copy, nullptr);
  HostNode* copy_tag = host().Tags(copy).at(0);
  HostNode* loaded = Load(Save());
  ASSERT_NE(loaded, nullptr);
  HostNode* loaded_tag = TagOf(loaded, "Cube");

  AddFrame(30, copy_tag);
  RemoveSelected(0);  // 10 from the original
  AddFrame(40, loaded_tag);
  host().SetIncludeList(copy_tag, {});
  EXPECT_EQ(SavedFrames(tag), (std::vector<int64_t>{20}));
  EXPECT_EQ(SavedFrames(copy_tag), (std::vector<int64_t>{10, 20, 30}));
  EXPECT_EQ(SavedFrames(loaded_tag), (std::vector<int64_t>{10, 20, 40}));
  EXPECT_EQ(tag->data.IncludeList(KESTROVE_OBJECTS)->entries.size(), 1u);

  // The copy lives on without its original.
  host().DeleteNode(cube);
  host().SetTime(document, HostTime{30, static_cast<double>(rate)});
  host().Evaluate(document);
  EXPECT_EQ(Mode(copy, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_OFF);
}

// A tag that refuses its copy refuses the whole copy: nothing of it stays.
TEST_F(PersistenceTest, RefusedCopyLeavesNothing) {
  StartList({4}, 0);
  const Baseline before = Now();
  // The first allocation is the new instance, the second its list.
  host().faults().Arm(FaultPoint::kAllocation, 2);
  std::string error;
  EXPECT_EQ(host().DuplicateObject(cube, "Cube copy", &error), nullptr);
  EXPECT_NE(error.find("copy_to entry answered false"), std::string::npos) << error;
  EXPECT_EQ(host().Objects(document).size(), 1u);
  host().faults().Arm(FaultPoint::kAllocation, 2);
  EXPECT_FALSE(host().RenderFrames(document, 0, 5, &error).has_value());
  EXPECT_NE(error.find("copy of document \"Scene\" refused"), std::string::npos) << error;
  EXPECT_EQ(host().effects().Count<hostsim::HostMessage>(), 2u);
  EXPECT_EQ(Now().documents, before.documents);
  EXPECT_EQ(Now().instances, before.instances);
  EXPECT_EQ(Now().blocks, before.blocks);
}

// Saving what was loaded gives the same bytes: nothing is lost or reordered,
// include lists name the loaded objects, tracks and keys come back.
TEST_F(PersistenceTest, SaveLoadSaveGivesTheSameBytes) {
  StartList({20, -3, 8}, 1);
  HostNode* sphere = host().CreateObject(document, "Sphere");
  host().SetIncludeList(tag, {sphere});
  host().SetTime(document, HostTime{13, 25});
  ASSERT_EQ(host().PressButton(tag, KESTROVE_CONVERT), 1);
  const fs::path first = Save("first.ksdf");
  HostNode* loaded = Load(first);
  ASSERT_NE(loaded, nullptr);
  const fs::path second = File("second.ksdf");
  std::string error;
  ASSERT_TRUE(host().SaveDocument(loaded, second, &error)) << error;
  EXPECT_EQ(ReadBytes(first), ReadBytes(second));

  HostNode* loaded_sphere = host().FindObject(loaded, "Sphere");
  const HostIncludeList* list = TagOf(loaded, "Cube")->data.IncludeList(KESTROVE_OBJECTS);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->entries.size(), 1u);
  EXPECT_EQ(hostsim::ResolveReference(list->entries[0]), loaded_sphere);
  const std::vector<hostsim::TrackView> tracks = host().Tracks(host().FindObject(loaded, "Cube"));
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0].keys.size(), 4u);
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
      {"key time NaN", [&](auto& r) { r.objects[0].tracks[0].keys[0].time.numerator = nan; }, "a key: nan/"},
      {"key time infinite", [&](auto& r) { r.objects[0].tracks[0].keys[1].time.numerator = -infinity; },
       "is not a time"},
      {"key over 0", [&](auto& r) { r.objects[0].tracks[1].keys[0].time.denominator = 0; }, "is not a time"},
      {"document time infinite", [&](auto& r) { r.time.denominator = infinity; }, "the document's time: "},
      {"frame rate 0", [&](auto& r) { r.frame_rate = 0; }, "the document's frame rate 0 is below 1"},
      {"frame rate negative", [&](auto& r) { r.frame_rate = -25; },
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

void PrintTo(const RefusedTrackCase& c, std::ostream* os) {
  *os << c.name;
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
  EXPECT_GE(failed_opens, 2);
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
