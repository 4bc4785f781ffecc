// The include list an edit works on: include-set, include-add,
// include-remove and include-drop on the list --list names, the Objects list
// by default, and state showing each list apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/host_program.h"
#include "tests/support/json_records.h"

namespace kestrove_test {
namespace {

// By default the Objects list; --list names another, by its symbol or id.
// state tells the lists apart: the Objects list's objects are listed, the
// Opposite list's are opposite, each without the deleted ones.
using Names = std::vector<std::string>;

struct IncludeListEdit {
  const char* name;
  std::string edits;
  // As the tag's container holds them; none when it holds no such list.
  std::optional<Names> objects_list;
  std::optional<Names> opposite_list;
  Names listed;                   // state's "listed"
  std::optional<Names> opposite;  // state's "opposite", shown when the tag holds the list
};

void PrintTo(const IncludeListEdit& edit, std::ostream* os) {
  *os << edit.name;
}

class IncludeListEditTest : public testing::TestWithParam<IncludeListEdit> {};

std::optional<Names> ContainerList(const nlohmann::json& state, int32_t id) {
  for (const nlohmann::json& parameter : state["parameters"]) {
    if (parameter["id"] == id) return parameter["objects"].get<Names>();
  }
  return std::nullopt;
}

Names ObjectsOf(const nlohmann::json& modes) {
  Names names;
  for (const nlohmann::json& object : modes) {
    EXPECT_TRUE(object["editor"].is_number_integer() && object["render"].is_number_integer()) << object;
    names.push_back(object["object"]);
  }
  return names;
}

TEST_P(IncludeListEditTest, EditsTheListItNamesAndStateShowsEachApart) {
  const IncludeListEdit& edit = GetParam();
  const std::string script =
      std::string(kStarted) + "object Lamp\nobject Fan\n" + edit.edits + "state blink\n";
  const HostRun json = RunHost("--json -", script);
  ASSERT_EQ(json.status, 0) << json.err;
  const std::vector<nlohmann::json> states = OfKind(JsonRecords(json.out), "tag_state");
  ASSERT_EQ(states.size(), 1u);
  const nlohmann::json& state = states[0];
  EXPECT_EQ(ContainerList(state, 1020), edit.objects_list);
  EXPECT_EQ(ContainerList(state, 1032), edit.opposite_list);
  EXPECT_EQ(ObjectsOf(state["listed"]), edit.listed);
  ASSERT_EQ(state.contains("opposite"), edit.opposite.has_value()) << state;
  if (edit.opposite) {
    EXPECT_EQ(ObjectsOf(state["opposite"]), *edit.opposite);
  }

  // The text form: listed objects, then opposite objects, under the tag's line.
  const HostRun text = RunHost("-", script);
  ASSERT_EQ(text.status, 0) << text.err;
  std::string expected;
  for (const std::string& name : edit.listed)
    expected += "    listed " + name + ": editor default, render default\n";
  for (const std::string& name : edit.opposite.value_or(Names{}))
    expected += "    opposite " + name + ": editor default, render default\n";
  const size_t state_line = text.out.find("  blink on Cube: editor default, render default\n");
  ASSERT_NE(state_line, std::string::npos) << text.out;
  const size_t listed = text.out.find('\n', state_line) + 1;
  EXPECT_EQ(text.out.substr(listed, expected.size()), expected) << text.out;
  EXPECT_EQ(text.out.compare(listed + expected.size(), 9, "    1008 "), 0) << text.out;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, IncludeListEditTest,
    testing::Values(
        IncludeListEdit{"DefaultIsTheObjectsList",
                        "include-set blink Lamp Fan\n",
                        Names{"Lamp", "Fan"},
                        std::nullopt,
                        {"Lamp", "Fan"},
                        std::nullopt},
        IncludeListEdit{"ObjectsBySymbol",
                        "include-set --list KESTROVE_OBJECTS blink Fan\n",
                        Names{"Fan"},
                        std::nullopt,
                        {"Fan"},
                        std::nullopt},
        IncludeListEdit{"OppositeBySymbol",
                        "include-set --list KESTROVE_OPPOSITE blink Lamp Fan\n",
                        std::nullopt,
                        Names{"Lamp", "Fan"},
                        {},
                        Names{"Lamp", "Fan"}},
        IncludeListEdit{"OppositeById",
                        "include-set --list 1032 blink Fan\n",
                        std::nullopt,
                        Names{"Fan"},
                        {},
                        Names{"Fan"}},
        IncludeListEdit{"AnEmptyOppositeList",
                        "include-set --list KESTROVE_OPPOSITE blink\n",
                        std::nullopt,
                        Names{},
                        {},
                        Names{}},
        // Each edit leaves the other list as it is; an object may be in both.
        IncludeListEdit{"AddAndRemoveOnEachList",
                        "include-set blink Lamp\ninclude-add --list KESTROVE_OPPOSITE blink Fan\n"
                        "include-add --list 1032 blink Lamp\ninclude-add blink Fan\n"
                        "include-remove --list 1032 blink Fan\ninclude-remove blink Lamp\n",
                        Names{"Fan"},
                        Names{"Lamp"},
                        {"Fan"},
                        Names{"Lamp"}},
        IncludeListEdit{"DropTheOppositeList",
                        "include-set blink Lamp\ninclude-set --list 1032 blink Fan\n"
                        "include-drop --list KESTROVE_OPPOSITE blink\n",
                        Names{"Lamp"},
                        std::nullopt,
                        {"Lamp"},
                        std::nullopt},
        IncludeListEdit{"DropTheObjectsList",
                        "include-set blink Lamp\ninclude-set --list 1032 blink Fan\ninclude-drop blink\n",
                        std::nullopt,
                        Names{"Fan"},
                        {},
                        Names{"Fan"}},
        IncludeListEdit{"DeletedObjectIsNotShown",
                        "include-set blink Lamp Fan\ninclude-set --list KESTROVE_OPPOSITE blink Fan Lamp\n"
                        "delete-object Fan\n",
                        Names{"Lamp", "(deleted)"},
                        Names{"(deleted)", "Lamp"},
                        {"Lamp"},
                        Names{"Lamp"}}),
    [](const testing::TestParamInfo<IncludeListEdit>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrove_test
