// The records of --json: every kind with its fields, each effect's text line
// and JSON record, a frame's record before its effects; and the script runner
// in this process, where the host's log shows that a run keeps no effect it
// has shown.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "hostsim/cli/effect_lines.h"
#include "hostsim/cli/json_output.h"
#include "hostsim/cli/script_runner.h"
#include "hostsim/cli/text_output.h"
#include "hostsim/host.h"
#include "tests/support/host_program.h"
#include "tests/support/json_records.h"

namespace kestrove_test {
namespace {

TEST(CliTest, JsonLinesAreJsonObjects) {
  const HostRun run = RunHost("--json '" + (Examples() / "demo.kscript").string() + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  std::vector<nlohmann::json> objects;
  while (std::getline(lines, line)) {
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    ASSERT_TRUE(object.is_object()) << line;
    ASSERT_TRUE(object.contains("kind")) << line;
    objects.push_back(object);
  }
  ASSERT_FALSE(objects.empty());
  EXPECT_EQ(objects.front(), (nlohmann::json{{"kind", "action"}, {"line", 5}, {"text", "launch"}}));
  EXPECT_EQ(objects.back()["kind"], "end");
  EXPECT_EQ(objects.back()["clean"], true);
  // Every effect is shown, also the parameter writes that text playback only counts.
  size_t console_lines = 0;
  std::map<std::string, size_t> writes_by_route;
  std::vector<nlohmann::json> cube_editor_rows;
  for (const nlohmann::json& object : objects) {
    if (object["kind"] == "console") ++console_lines;
    if (object["kind"] == "parameter_write") ++writes_by_route[object["route"]];
    if (object["kind"] == "timeline_row" && object["object"] == "Cube" && object["id"] == 901)
      cube_editor_rows.push_back(object["modes"]);
  }
  EXPECT_EQ(console_lines, 3u);  // initialized, the refusal, the bake
  // The tag's writes in two runs of frames 0 to 40 (play and render) over Cube
  // and Lamp, editor and render; the baked tracks' in the last play, Cube's
  // only; the tag's fourteen parameters set at each of its three inits (the new
  // tag, its copy opened, the render's copy) and the selection reset after
  // the removal; the script's four sets.
  EXPECT_EQ(
      writes_by_route,
      (std::map<std::string, size_t>{
          {"set_parameter", 2 * 41 * 2 * 2}, {"animation", 41 * 2}, {"container", 3 * 14 + 1}, {"user", 4}}));
  ASSERT_EQ(cube_editor_rows.size(), 2u);
  EXPECT_EQ(cube_editor_rows[0], cube_editor_rows[1]);
  EXPECT_EQ(cube_editor_rows[0][9], 0);
  EXPECT_EQ(cube_editor_rows[0][10], 1);
  EXPECT_EQ(cube_editor_rows[0][20], 0);
}

// A script's names and text are bytes as written; in JSON lines the bytes
// that are not UTF-8 become U+FFFD, in actions and effects alike.
TEST(CliTest, JsonLinesShowBytesThatAreNotUtf8AsReplacements) {
  const HostRun run =
      RunHost("--json -",
              std::string(kStarted) + "object \"Lamp \xff\"\ninclude-set blink \"Lamp \xff\"\nevaluate\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  bool action_shown = false;
  bool write_shown = false;
  while (std::getline(lines, line)) {
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    ASSERT_TRUE(object.is_object()) << line;
    if (object["kind"] == "action" && object["text"] == "object \"Lamp \uFFFD\"") action_shown = true;
    if (object["kind"] == "parameter_write" && object["node"] == "Lamp \uFFFD") write_shown = true;
  }
  EXPECT_TRUE(action_shown) << run.out;
  EXPECT_TRUE(write_shown) << run.out;
}

// Characters a terminal takes for controls are JSON escapes in the lines, and
// the records still hold the name as the script wrote it.
struct HiddenControlJson {
  const char* name;
  std::string bytes;   // in UTF-8
  std::string escape;  // as the JSON line writes it
};

void PrintTo(const HiddenControlJson& control, std::ostream* os) {
  *os << control.name;
}

class HiddenControlJsonTest : public testing::TestWithParam<HiddenControlJson> {};

TEST_P(HiddenControlJsonTest, IsAJsonEscapeOfTheSameName) {
  const HiddenControlJson& control = GetParam();
  const std::string name = "Lamp" + control.bytes + "2J";
  const HostRun run = RunHost("--json -", std::string(kStarted) + "object \"" + name +
                                              "\"\ninclude-set blink \"" + name + "\"\nevaluate\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find(control.bytes), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"node\":\"Lamp" + control.escape + "2J\""), std::string::npos) << run.out;
  bool write_shown = false;
  for (const nlohmann::json& record : JsonRecords(run.out)) {
    if (record["kind"] == "parameter_write" && record["node"] == name) write_shown = true;
  }
  EXPECT_TRUE(write_shown) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Characters, HiddenControlJsonTest,
                         testing::Values(HiddenControlJson{"Csi", "\xc2\x9b", "\\u009b"},
                                         HiddenControlJson{"LastC1", "\xc2\x9f", "\\u009f"},
                                         HiddenControlJson{"RightToLeftOverride", "\xe2\x80\xae", "\\u202e"},
                                         HiddenControlJson{"LeftToRightIsolate", "\xe2\x81\xa6", "\\u2066"}),
                         [](const testing::TestParamInfo<HiddenControlJson>& info) {
                           return std::string(info.param.name);
                         });

enum class Type { kString, kInteger, kNumber, kBoolean, kArray, kObject, kIntegerOrNull, kAny };

bool HasType(const nlohmann::json& value, Type type) {
  switch (type) {
    case Type::kString:
      return value.is_string();
    case Type::kInteger:
      return value.is_number_integer();
    case Type::kNumber:
      return value.is_number();
    case Type::kBoolean:
      return value.is_boolean();
    case Type::kArray:
      return value.is_array();
    case Type::kObject:
      return value.is_object();
    case Type::kIntegerOrNull:
      return value.is_number_integer() || value.is_null();
    case Type::kAny:
      return true;
  }
  return false;
}

using Schema = std::vector<std::pair<std::string, Type>>;

// Every kind of record with the fields it always has; the table of docs/scripts.md.
const std::map<std::string, Schema>& Schemas() {
  static const std::map<std::string, Schema> schemas = {
      {"action", {{"line", Type::kInteger}, {"text", Type::kString}}},
      {"answer", {{"of", Type::kString}, {"value", Type::kInteger}}},
      {"frame", {{"frame", Type::kInteger}, {"document", Type::kString}, {"effects", Type::kInteger}}},
      {"tag_state",
       {{"tag", Type::kString},
        {"parameters", Type::kArray},
        {"listed", Type::kArray},
        {"frames", Type::kArray}}},
      {"tag_list", {{"document", Type::kString}, {"tags", Type::kArray}}},
      {"frame_list", {{"tag", Type::kString}, {"frames", Type::kArray}}},
      {"panel",
       {{"tag", Type::kString},
        {"built", Type::kBoolean},
        {"answer", Type::kInteger},
        {"flags", Type::kInteger}}},
      {"panel_parameter",
       {{"id", Type::kInteger},
        {"symbol", Type::kString},
        {"label", Type::kAny},
        {"type", Type::kString},
        {"group", Type::kString}}},
      {"timeline_row",
       {{"object", Type::kString},
        {"id", Type::kInteger},
        {"first_frame", Type::kInteger},
        {"modes", Type::kArray}}},
      {"object_track",
       {{"object", Type::kString},
        {"id", Type::kInteger},
        {"has_curve", Type::kBoolean},
        {"keys", Type::kArray}}},
      {"help", {{"text", Type::kString}}},
      {"note", {{"text", Type::kString}}},
      {"error", {{"line", Type::kInteger}, {"action", Type::kString}, {"message", Type::kString}}},
      {"end", {{"exit_status", Type::kInteger}, {"stopped_at_line", Type::kIntegerOrNull}}},
      // The host's effects.
      {"console", {{"text", Type::kString}}},
      {"parameter_write",
       {{"node", Type::kString},
        {"id", Type::kInteger},
        {"value", Type::kAny},
        {"route", Type::kString},
        {"document", Type::kString}}},
      {"dirty", {{"node", Type::kString}, {"flags", Type::kInteger}, {"document", Type::kString}}},
      {"critical", {{"text", Type::kString}, {"file", Type::kString}, {"line", Type::kInteger}}},
      {"host_message", {{"text", Type::kString}}},
      {"track",
       {{"node", Type::kString},
        {"id", Type::kInteger},
        {"action", Type::kString},
        {"document", Type::kString}}},
      {"key",
       {{"node", Type::kString},
        {"id", Type::kInteger},
        {"action", Type::kString},
        {"time", Type::kObject},
        {"value", Type::kAny}}},
      {"registration",
       {{"id", Type::kInteger},
        {"name", Type::kString},
        {"accepted", Type::kBoolean},
        {"reason", Type::kString}}},
      {"allocation_failure", {{"size", Type::kInteger}, {"file", Type::kString}, {"line", Type::kInteger}}},
      {"fault", {{"point", Type::kString}, {"call", Type::kInteger}}},
      {"resource_freed", {{"value", Type::kInteger}}},
      {"breach", {{"text", Type::kString}}},
  };
  return schemas;
}

// Fields of the end record when the run got to its end report.
const Schema kEndReport = {{"clean", Type::kBoolean},
                           {"live_blocks", Type::kArray},
                           {"host_objects", Type::kObject},
                           {"breaches", Type::kInteger}};

void ExpectFields(const nlohmann::json& record, const Schema& schema) {
  for (const auto& [field, type] : schema) {
    EXPECT_TRUE(record.contains(field) && HasType(record[field], type)) << field << " in " << record;
  }
}

// Scripts that together make every kind of record.
const char* const kEveryKind[] = {
    // Frames, states, panels, tracks, help, a host message, faults and the clean end.
    ("load\nmessage 1\nstart\ndocument Scene\nrate 25\nobject Cube\nobject Lamp\ntag blink Cube\n"
     "include-set blink Lamp\nset blink KESTROVE_FRAME 10\npress blink KESTROVE_ADD_FRAME\n"
     "tags\nstate blink\nframes blink\npanel blink\nplay 0 12\nrender 0 12 5\nfault track_allocate 1\n"
     "bake blink\nbake blink\ntracks Cube\nset blink KESTROVE_SWITCH 7\n"
     "help play\nopen /nonexistent/kestrove.ksdf Missing\n"),
    // An allocation that fails and breaches of the lifecycle.
    ("load\nmessage 1\nstart\ndocument Scene\nobject Cube\ntag blink Cube\nfault allocation 1\n"
     "press blink KESTROVE_ADD_FRAME\ndelete-tag blink\nend\nend\n"),
    // A bad line: its error, and the end of a run it stopped.
    "document Scene\nplay 0\n",
};

TEST(CliJsonTest, EveryRecordHasTheFieldsOfItsKind) {
  std::set<std::string> seen;
  for (const char* script : kEveryKind) {
    const HostRun run = RunHost("--json -", script);
    const std::vector<nlohmann::json> records = JsonRecords(run.out);
    ASSERT_FALSE(records.empty()) << script;
    for (const nlohmann::json& record : records) {
      ASSERT_TRUE(record.is_object() && record.contains("kind") && record["kind"].is_string()) << record;
      const std::string kind = record["kind"];
      seen.insert(kind);
      const auto schema = Schemas().find(kind);
      ASSERT_NE(schema, Schemas().end()) << "undocumented kind " << kind;
      ExpectFields(record, schema->second);
    }
    // The last record ends the run; its report when it got to one.
    const nlohmann::json& end = records.back();
    EXPECT_EQ(end["kind"], "end") << script;
    EXPECT_EQ(end["exit_status"], run.status) << script;
    if (end["stopped_at_line"].is_null()) ExpectFields(end, kEndReport);
  }
  std::set<std::string> every;
  for (const auto& [kind, schema] : Schemas()) every.insert(kind);
  // Only a broken invariant of the plug-in records a critical.
  every.erase("critical");
  EXPECT_EQ(seen, every);
}

// Each kind of effect in its one line for people and its one JSON record,
// shown in document "Scene".
struct EffectForms {
  const char* name;
  hostsim::Effect effect;
  std::string text;
  std::string json;
};

void PrintTo(const EffectForms& forms, std::ostream* os) {
  *os << forms.name;
}

class EffectFormsTest : public testing::TestWithParam<EffectForms> {};

TEST_P(EffectFormsTest, TextAndJsonShowEveryField) {
  kestrove_cli::EffectLines lines;
  lines.Add(GetParam().effect, kestrove_cli::EffectOrigin::kAction);
  EXPECT_EQ(lines.Take("Scene"), std::vector<std::string>{GetParam().text});
  EXPECT_EQ(kestrove_cli::EffectJson(GetParam().effect), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EffectFormsTest,
    testing::Values(
        EffectForms{"Console", hostsim::ConsoleLine{"-9223372036854775808"}, "console: -9223372036854775808",
                    R"({"kind":"console","text":"-9223372036854775808"})"},
        EffectForms{
            "Write", hostsim::ParameterWrite{"Cube", "Scene", 902, 1, hostsim::WriteRoute::kSetParameter},
            "write Cube 902 = 1 (hidden) (set_parameter)",
            R"({"document":"Scene","id":902,"kind":"parameter_write","node":"Cube","route":"set_parameter",)"
            R"("value":1})"},
        EffectForms{
            "WriteOfAContainer",
            hostsim::ParameterWrite{"blink", "Scene", 1001, 5, hostsim::WriteRoute::kContainer},
            "write blink 1001 = 5 (container)",
            R"({"document":"Scene","id":1001,"kind":"parameter_write","node":"blink","route":"container",)"
            R"("value":5})"},
        EffectForms{"DirtyInAnotherDocument", hostsim::DirtyMark{"blink", "Other", 64},
                    "dirty blink flags 64 in Other",
                    R"({"document":"Other","flags":64,"kind":"dirty","node":"blink"})"},
        EffectForms{"Critical", hostsim::Critical{"Stop", "time_value.cpp", 12},
                    "critical: Stop at time_value.cpp:12",
                    R"({"file":"time_value.cpp","kind":"critical","line":12,"text":"Stop"})"},
        EffectForms{"HostMessage", hostsim::HostMessage{"no such tag"}, "host: no such tag",
                    R"({"kind":"host_message","text":"no such tag"})"},
        EffectForms{"TrackRemoved",
                    hostsim::TrackChange{"Cube", "Scene", 25, 901, hostsim::TrackAction::kRemoved},
                    "track Cube 901 removed",
                    R"({"action":"removed","document":"Scene","id":901,"kind":"track","node":"Cube"})"},
        EffectForms{
            "KeyWithoutValue",
            hostsim::KeyChange{"Cube", "Scene", 25, 901, HostTime{2, 5}, {}, hostsim::KeyAction::kAdded},
            "keys Cube 901: 2/5 (frame 10) (no value)",
            R"({"action":"added","document":"Scene","id":901,"kind":"key","node":"Cube",)"
            R"("time":{"denominator":5.0,"numerator":2.0},"value":null})"},
        EffectForms{
            "KeyValueSet",
            hostsim::KeyChange{"Cube", "Scene", 25, 901, HostTime{2, 5}, 0, hostsim::KeyAction::kValueSet},
            "keys Cube 901: 2/5 (frame 10) value set = 0 (shown)",
            R"({"action":"value set","document":"Scene","id":901,"kind":"key","node":"Cube",)"
            R"("time":{"denominator":5.0,"numerator":2.0},"value":0})"},
        EffectForms{"RegistrationRefused",
                    hostsim::Registration{1000001, "Probe", false, "id already registered"},
                    "registration refused 1000001 \"Probe\": id already registered",
                    R"({"accepted":false,"id":1000001,"kind":"registration","name":"Probe",)"
                    R"("reason":"id already registered"})"},
        EffectForms{"AllocationFailure", hostsim::AllocationFailure{16, "frame_list.cpp", 3},
                    "allocation failed: 16 bytes at frame_list.cpp:3",
                    R"({"file":"frame_list.cpp","kind":"allocation_failure","line":3,"size":16})"},
        EffectForms{"Fault", hostsim::FaultInjected{hostsim::FaultPoint::kKeyAdd, 2},
                    "fault: key_add call 2 failed", R"({"call":2,"kind":"fault","point":"key_add"})"},
        EffectForms{"ResourceFreed", hostsim::ResourceFreed{1}, "resource freed with 1",
                    R"({"kind":"resource_freed","value":1})"},
        EffectForms{"Breach", hostsim::Breach{"end called twice"}, "BREACH: end called twice",
                    R"({"kind":"breach","text":"end called twice"})"}),
    [](const testing::TestParamInfo<EffectForms>& info) { return std::string(info.param.name); });

TEST(CliJsonTest, BadLineIsAnErrorRecordAndStopsTheRunWithAnEndRecord) {
  const HostRun run = RunHost("--json -", "document Scene\nrate fast\nobject NeverMade\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "line 2: rate: expected a whole number for FPS, got 'fast'\n");
  const std::vector<nlohmann::json> records = JsonRecords(run.out);
  ASSERT_EQ(records.size(), 4u) << run.out;
  EXPECT_EQ(records[2], (nlohmann::json{{"kind", "error"},
                                        {"line", 2},
                                        {"action", "rate"},
                                        {"message", "expected a whole number for FPS, got 'fast'"}}));
  EXPECT_EQ(records[3], (nlohmann::json{{"kind", "end"}, {"exit_status", 1}, {"stopped_at_line", 2}}));
}

struct FramedAction {
  const char* name;
  std::string action;
  std::vector<int> frames;  // in the order evaluated
  std::string document;
};

void PrintTo(const FramedAction& framed, std::ostream* os) {
  *os << framed.name;
}

class FrameRecordTest : public testing::TestWithParam<FramedAction> {};

// Each evaluated frame's record comes first, then exactly the effects it
// counts; a render's frames are its copy's, in the order it renders them.
TEST_P(FrameRecordTest, EachFrameComesBeforeItsEffects) {
  const FramedAction& framed = GetParam();
  const HostRun run =
      RunHost("--json -", std::string(kTwoFrames) + "include-set blink Lamp\n" + framed.action + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<nlohmann::json> records = JsonRecords(run.out);
  std::vector<int> frames;
  for (size_t at = 0; at < records.size(); ++at) {
    if (records[at]["kind"] != "frame") continue;
    frames.push_back(records[at]["frame"]);
    EXPECT_EQ(records[at]["document"], framed.document);
    const size_t count = records[at]["effects"];
    size_t writes = 0;
    for (size_t effect = at + 1; effect <= at + count; ++effect) {
      ASSERT_LT(effect, records.size());
      ASSERT_NE(records[effect]["kind"], "frame");
      ASSERT_NE(records[effect]["kind"], "action");
      writes += records[effect]["kind"] == "parameter_write" ? 1 : 0;
    }
    // Cube and Lamp, editor and render: written each frame.
    EXPECT_EQ(writes, 4u) << "frame " << records[at]["frame"];
  }
  EXPECT_EQ(frames, framed.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, FrameRecordTest,
    testing::Values(FramedAction{"Play", "play 8 11", {8, 9, 10, 11}, "Scene"},
                    FramedAction{"Render", "render 9 11", {9, 10, 11}, "Scene (render)"},
                    FramedAction{"RenderInSlices", "render 0 4 2", {4, 2, 3, 0, 1}, "Scene (render)"}),
    [](const testing::TestParamInfo<FramedAction>& info) { return std::string(info.param.name); });

// ---- memory ----

// Lines from a script, and before each the number of effects the host keeps.
class CountingLines : public kestrove_cli::StreamLines {
 public:
  CountingLines(std::istream& input, const hostsim::Host& host) : StreamLines(input), host_(host) {}
  bool Next(std::string* line) override {
    kept_.push_back(host_.effects().all().size());
    return StreamLines::Next(line);
  }
  const std::vector<size_t>& kept() const { return kept_; }

 private:
  const hostsim::Host& host_;
  std::vector<size_t> kept_;
};

struct OutputForm {
  const char* name;
  bool json;
  std::string shown_write;  // how the output shows the plays' writes
};

void PrintTo(const OutputForm& form, std::ostream* os) {
  *os << form.name;
}

class RunMemoryTest : public testing::TestWithParam<OutputForm> {};

// Every effect is shown as the host records it, and then the host holds it
// no more: what a run keeps does not grow with its lines.
TEST_P(RunMemoryTest, HostKeepsNoEffectOfTheLinesBefore) {
  std::ostringstream shown;
  std::ostringstream errors;
  std::unique_ptr<kestrove_cli::ScriptOutput> output;
  if (GetParam().json) {
    output = std::make_unique<kestrove_cli::JsonOutput>(shown);
  } else {
    output = std::make_unique<kestrove_cli::TextOutput>(shown, kestrove_cli::TimelineGlyphs::kAscii,
                                                        /*echo_actions=*/true);
  }
  kestrove_cli::ScriptSession session(*output, KESTROVE_PLUGIN_PATH);
  std::istringstream script(std::string(kTwoFrames) + "include-set blink Lamp\nplay 0 99\nplay 0 99\n");
  CountingLines lines(script, session.host());
  ASSERT_EQ(kestrove_cli::RunActions(lines, session, shown, errors), 0) << errors.str();
  // Two plays of 100 frames, Cube and Lamp, editor and render; the tag's fourteen
  // parameters set at its init, and the script's one set. Each play also
  // plays the frame before it on a copy, unshown: the copied tag's init and
  // that frame's four writes.
  EXPECT_EQ(session.host().effects().Count<hostsim::ParameterWrite>(),
            2 * 100 * 2 * 2 + 14 + 1u + 2 * (14 + 4u));
  EXPECT_NE(shown.str().find(GetParam().shown_write), std::string::npos) << shown.str();
  ASSERT_FALSE(lines.kept().empty());
  EXPECT_EQ(lines.kept(), std::vector<size_t>(lines.kept().size(), 0));
  EXPECT_EQ(session.host().effects().all().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RunMemoryTest,
    testing::Values(OutputForm{"Text", false, "> play 0 99                           400 parameter writes"},
                    OutputForm{"Json", true, R"("id":902,"kind":"parameter_write","node":"Lamp")"}),
    [](const testing::TestParamInfo<OutputForm>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrove_test
