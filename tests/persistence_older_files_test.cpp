// Files saved before the tag had all it has now: an older tag's data without
// the frame list, scenes without the parameters added after the first
// release, each loaded with the defaults and playing as it always played.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/persistence_fixture.h"
#include "tests/support/played_modes.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;

// The older file is made from a new one: save, decode to a record, take out what the older tag
// lacked, encode again. Encoding the edited record gives a file whose checksum fits its contents,
// so the load gets as far as the tag's own read entry. A patch of the raw bytes would stop at the
// checksum.
TEST_F(PersistenceTest, OlderFileWithoutTheListLoadsWithAnEmptyList) {
  StartList({3, 9}, 1);
  hostsim::DocumentRecord record = Decoded(ReadBytes(Save()));
  // This has to be an assertion that ends the test, since the lines below index tags[0] without a
  // bounds check.
  ASSERT_EQ(record.objects.at(0).tags.size(), 1u);
  // Shows that there was a list to take away. If the save wrote no private data, clearing it would
  // change nothing and the test would prove nothing.
  EXPECT_FALSE(record.objects[0].tags[0].private_data.empty());
  record.objects[0].tags[0].private_data.clear();
  const fs::path older = File("older.ksdf");
  WriteBytes(older, hostsim::EncodeDocumentFile(record));

  HostNode* loaded = Load(older);
  ASSERT_NE(loaded, nullptr);
  HostNode* loaded_tag = TagOf(loaded, "Cube");
  EXPECT_TRUE(SavedFrames(loaded_tag).empty());
  // Start hidden lives in the tag's container and not in the private data, so it keeps its saved 1
  // although the frames 3 and 9 are gone.
  EXPECT_EQ(host().IntParameter(loaded_tag, KESTROVE_START_HIDDEN), 1);
  // A missing list counts as an older file and not as damage, so the load shows the user no
  // message.
  EXPECT_TRUE(host().effects().Of<hostsim::HostMessage>().empty());
  host().Evaluate(loaded);
  // With no frame to switch at, the starting state still applies: Start hidden is 1, so Cube is
  // off in the editor.
  EXPECT_EQ(Mode(host().FindObject(loaded, "Cube"), HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_OFF);
}

// ---- the parameters added after the first release ---------------------------

constexpr int32_t kLaterParameters[] = {
    KESTROVE_PATTERN_FROM, KESTROVE_PATTERN_TO,   KESTROVE_PATTERN_STEP,    KESTROVE_SHIFT_BY,
    KESTROVE_BAKE_OBJECTS, KESTROVE_SWITCH,       KESTROVE_SHOWN_AS,        KESTROVE_DELAY,
    KESTROVE_PATTERN_KIND, KESTROVE_PATTERN_SEED, KESTROVE_PATTERN_MIN_GAP, KESTROVE_ORDER};

// One older file and what its load must give. Whatever is missing from kept must turn up in loaded
// with its default and in read_writes as one write.
struct OlderSceneCase {
  const char* name;
  // A map, because its ascending ids are the order in which the test appends these elements to the
  // container.
  std::map<int32_t, int32_t> kept;       // of the later parameters, those the file holds
  std::vector<int32_t> loaded;           // the twelve after the load, in the order above
  // Each entry reads "id = value", in the order written. It is empty when the file holds all
  // twelve.
  std::vector<std::string> read_writes;  // what the load writes into the tag's container
};

// GoogleTest finds this function by argument lookup and prints the case's name in its messages
// instead of the bytes of the struct.
void PrintTo(const OlderSceneCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

// PersistenceTest already brings in testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would add a second testing::Test base.
class OlderSceneTest : public PersistenceTest, public testing::WithParamInterface<OlderSceneCase> {};

// A scene saved before the later parameters holds none of them: the tag's
// read entry fills each one missing with its default and leaves the others.
TEST_P(OlderSceneTest, ATagLoadsWithTheDefaultsOfTheParametersItsFileLacks) {
  const OlderSceneCase& c = GetParam();
  StartList({4, 8}, 1);
  hostsim::DocumentRecord record = Decoded(ReadBytes(Save()));
  // A reference into the record, so that the edits below are in what gets encoded.
  std::vector<hostsim::ContainerElementRecord>& elements = record.objects.at(0).tags.at(0).container.elements;
  // All twelve go first, even those the case keeps. The kept ones then come back with the case's
  // own values and no id is there twice.
  std::erase_if(elements, [](const hostsim::ContainerElementRecord& element) {
    return std::ranges::find(kLaterParameters, element.id) != std::end(kLaterParameters);
  });
  // The decoder refuses a container whose element ids do not ascend, and encoding does not sort
  // them. Appending therefore relies on the map's order and on the ids left in the container lying
  // below the appended ones.
  for (const auto& [id, value] : c.kept) elements.emplace_back(id, value);
  const fs::path older = File("older.ksdf");
  WriteBytes(older, hostsim::EncodeDocumentFile(record));

  // Drops the writes made while the scene was built, so that the count of fourteen below starts
  // with the load.
  host().effects().Clear();
  HostNode* loaded = Load(older);
  ASSERT_NE(loaded, nullptr);
  HostNode* loaded_tag = TagOf(loaded, "Cube");
  std::vector<int32_t> values;
  // A parameter still missing after the load reads as -1, a value no case expects, so it fails the
  // comparison instead of passing for a default of 0.
  for (int32_t id : kLaterParameters) values.push_back(host().IntParameter(loaded_tag, id).value_or(-1));
  EXPECT_EQ(values, c.loaded);
  std::vector<std::string> writes;
  for (const hostsim::ParameterWrite& write : host().effects().Of<hostsim::ParameterWrite>()) {
    // Recorded writes carry the node's name and not a pointer, so the tag's writes are picked out
    // by name.
    if (write.node == loaded_tag->name)
      writes.push_back(std::to_string(write.id) + " = " + hostsim::DatumText(write.value));
  }
  // The init hook's fourteen writes, then the read's.
  ASSERT_GE(writes.size(), 14u);
  // The size check above keeps begin() + 14 inside the vector. A file with none of the twelve
  // gives 14 + 12 = 26 writes, one with two of them 24, a full one 14. The comparison also fixes
  // the order, ascending by id.
  EXPECT_EQ(std::vector<std::string>(writes.begin() + 14, writes.end()), c.read_writes);
  // The list and Start hidden were not cut from the file, so filling in defaults must leave both
  // as saved.
  EXPECT_EQ(SavedFrames(loaded_tag), (std::vector<int64_t>{4, 8}));
  EXPECT_EQ(host().IntParameter(loaded_tag, KESTROVE_START_HIDDEN), 1);
}

// The defaults are 0 except for the pattern's end 100, step 10, seed 1 and shortest gap 1. In
// SomeOfThem the file holds 1021 as 7 and 1028 as 1: both stay in the loaded values and neither is
// among the writes. The case at the ends of the range expects no writes, so a stored INT32_MIN or
// INT32_MAX must not be taken for a missing value. The names become part of the test names, so
// they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Files, OlderSceneTest,
    testing::Values(OlderSceneCase{"NoneOfThem",
                                   {},
                                   {0, 100, 10, 0, 0, 0, 0, 0, 0, 1, 1, 0},
                                   {"1021 = 0", "1022 = 100", "1023 = 10", "1025 = 0", "1028 = 0", "1029 = 0",
                                    "1030 = 0", "1031 = 0", "1033 = 0", "1034 = 1", "1035 = 1", "1036 = 0"}},
                    OlderSceneCase{"SomeOfThem",
                                   {{KESTROVE_PATTERN_FROM, 7}, {KESTROVE_BAKE_OBJECTS, 1}},
                                   {7, 100, 10, 0, 1, 0, 0, 0, 0, 1, 1, 0},
                                   {"1022 = 100", "1023 = 10", "1025 = 0", "1029 = 0", "1030 = 0", "1031 = 0",
                                    "1033 = 0", "1034 = 1", "1035 = 1", "1036 = 0"}},
                    // Each answers one of the two fallbacks the read tries, and is there.
                    OlderSceneCase{"ValuesAtTheEndsOfTheRange",
                                   {{KESTROVE_PATTERN_FROM, INT32_MIN},
                                    {KESTROVE_PATTERN_TO, INT32_MAX},
                                    {KESTROVE_PATTERN_STEP, INT32_MAX},
                                    {KESTROVE_SHIFT_BY, INT32_MIN},
                                    {KESTROVE_BAKE_OBJECTS, INT32_MAX},
                                    {KESTROVE_SWITCH, INT32_MIN},
                                    {KESTROVE_SHOWN_AS, INT32_MAX},
                                    {KESTROVE_DELAY, INT32_MIN},
                                    {KESTROVE_PATTERN_KIND, INT32_MAX},
                                    {KESTROVE_PATTERN_SEED, INT32_MIN},
                                    {KESTROVE_PATTERN_MIN_GAP, INT32_MAX},
                                    {KESTROVE_ORDER, INT32_MIN}},
                                   {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN,
                                    INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN},
                                   {}},
                    // Saved before the last seven parameters only.
                    OlderSceneCase{
                        "AllButTheLatest",
                        {{KESTROVE_PATTERN_FROM, -3},
                         {KESTROVE_PATTERN_TO, 9},
                         {KESTROVE_PATTERN_STEP, 4},
                         {KESTROVE_SHIFT_BY, 6},
                         {KESTROVE_BAKE_OBJECTS, 1}},
                        {-3, 9, 4, 6, 1, 0, 0, 0, 0, 1, 1, 0},
                        {"1029 = 0", "1030 = 0", "1031 = 0", "1033 = 0", "1034 = 1", "1035 = 1", "1036 = 0"}},
                    // Saved before the pattern's kind, seed and shortest gap, and Order.
                    OlderSceneCase{"AllButTheRandomOnes",
                                   {{KESTROVE_PATTERN_FROM, -3},
                                    {KESTROVE_PATTERN_TO, 9},
                                    {KESTROVE_PATTERN_STEP, 4},
                                    {KESTROVE_SHIFT_BY, 6},
                                    {KESTROVE_BAKE_OBJECTS, 1},
                                    {KESTROVE_SWITCH, 2},
                                    {KESTROVE_SHOWN_AS, 1},
                                    {KESTROVE_DELAY, -5}},
                                   {-3, 9, 4, 6, 1, 2, 1, -5, 0, 1, 1, 0},
                                   {"1033 = 0", "1034 = 1", "1035 = 1", "1036 = 0"}},
                    OlderSceneCase{"AllOfThem",
                                   {{KESTROVE_PATTERN_FROM, -3},
                                    {KESTROVE_PATTERN_TO, 9},
                                    {KESTROVE_PATTERN_STEP, 4},
                                    {KESTROVE_SHIFT_BY, 6},
                                    {KESTROVE_BAKE_OBJECTS, 1},
                                    {KESTROVE_SWITCH, 2},
                                    {KESTROVE_SHOWN_AS, 1},
                                    {KESTROVE_DELAY, -5},
                                    {KESTROVE_PATTERN_KIND, 1},
                                    {KESTROVE_PATTERN_SEED, 7},
                                    {KESTROVE_PATTERN_MIN_GAP, 2},
                                    {KESTROVE_ORDER, 2}},
                                   {-3, 9, 4, 6, 1, 2, 1, -5, 1, 7, 2, 2},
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
  // Lamp is listed to switch along with Cube, Bulb to switch the opposite way. Only Bulb's list is
  // cut below, so the two must play differently after the load.
  host().SetIncludeList(tag, {lamp}, KESTROVE_OBJECTS);
  host().SetIncludeList(tag, {bulb}, KESTROVE_OPPOSITE);
  host().SetTagParameter(tag, KESTROVE_SWITCH, 2);
  host().SetTagParameter(tag, KESTROVE_SHOWN_AS, 1);
  host().SetTagParameter(tag, KESTROVE_DELAY, 5);
  hostsim::DocumentRecord record = Decoded(ReadBytes(Save()));
  const size_t before = record.objects.at(0).tags.at(0).container.elements.size();
  std::erase_if(record.objects.at(0).tags.at(0).container.elements,
                [](const hostsim::ContainerElementRecord& element) {
                  // The range takes in 1029, 1030 and 1031 and the Opposite objects list that
                  // follows them.
                  return element.id >= KESTROVE_SWITCH && element.id <= KESTROVE_OPPOSITE;
                });
  // Exactly four elements must go. Fewer would mean the save had left one out, more that another
  // parameter's id lies in the range.
  ASSERT_EQ(record.objects[0].tags[0].container.elements.size(), before - 4);
  const fs::path older = File("older.ksdf");
  WriteBytes(older, hostsim::EncodeDocumentFile(record));

  HostNode* loaded = Load(older);
  ASSERT_NE(loaded, nullptr);
  HostNode* loaded_tag = TagOf(loaded, "Cube");
  for (int32_t id : {KESTROVE_SWITCH, KESTROVE_SHOWN_AS, KESTROVE_DELAY})
    EXPECT_EQ(host().IntParameter(loaded_tag, id), 0) << id;
  // Reads as "if this is Opposite objects, it is empty". The loaded tag may have no such entry or
  // an empty one.
  for (const hostsim::ContainerEntry& entry : host().ContainerEntries(loaded_tag))
    EXPECT_TRUE(entry.id != KESTROVE_OPPOSITE || entry.objects.empty());

  // Each frame adds a space and two digits, editor then render: 1 is off, 0 is on. Start hidden
  // with frames 10 and 20 gives 11 for frames 0 to 9, 00 for 10 to 19 and 11 from 20 on.
  std::string hidden_shown_hidden;
  for (int32_t frame = 0; frame <= 30; ++frame)
    hidden_shown_hidden += frame >= 10 && frame < 20 ? " 00" : " 11";
  // 2 is the mode of an object the tag has not switched, expected of Bulb in all 31 frames because
  // its list is gone.
  std::string never_written;
  for (int32_t frame = 0; frame <= 30; ++frame) never_written += " 22";
  std::vector<std::string> played;
  // Both ends are played, so 0 to 30 gives 31 entries, as in the loops above.
  for (const hostsim::ObjectTimeline& timeline : host().PlayFrames(loaded, 0, 30)) {
    std::string line = timeline.object + ":";
    for (const hostsim::FrameVisibility& frame : FramesOf(timeline))
      line += " " + std::to_string(frame.editor) + std::to_string(frame.render);
    played.push_back(line);
  }
  EXPECT_EQ(played, (std::vector<std::string>{"Cube:" + hidden_shown_hidden, "Lamp:" + hidden_shown_hidden,
                                              "Bulb:" + never_written}));
}

// The older scene's tag then works with the defaults: Add frames makes 0 to 100 every 10.
TEST_F(PersistenceTest, AnOlderScenesTagAddsTheDefaultPattern) {
  // Frame 5 lies off the default pattern, so the result shows whether adding keeps the frames
  // already there.
  StartList({5}, 0);
  hostsim::DocumentRecord record = Decoded(ReadBytes(Save()));
  // Cuts everything with an id above the object list's, Opposite objects included, and not just
  // the twelve.
  std::erase_if(record.objects.at(0).tags.at(0).container.elements,
                [](const hostsim::ContainerElementRecord& element) { return element.id > KESTROVE_OBJECTS; });
  const fs::path older = File("older.ksdf");
  WriteBytes(older, hostsim::EncodeDocumentFile(record));
  HostNode* loaded = Load(older);
  ASSERT_NE(loaded, nullptr);
  HostNode* loaded_tag = TagOf(loaded, "Cube");
  // Leaves the button's own line as the only one ConsoleLines can return.
  host().effects().Clear();
  ASSERT_EQ(host().PressButton(loaded_tag, KESTROVE_ADD_PATTERN), 1);
  // 0 to 100 every 10 is 100 / 10 + 1 = 11 new frames. Frame 5 is not counted, though the saved
  // list then holds 12, sorted.
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"Added 11 frames"});
  EXPECT_EQ(SavedFrames(loaded_tag), (std::vector<int64_t>{0, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

}  // namespace
}  // namespace kestrove_test
