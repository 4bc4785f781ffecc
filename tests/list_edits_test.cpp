// Edits of the tag's two lists between evaluations, one table for both: the
// objects of Objects copy the modes of the tag's object, those of Opposite
// objects take their inverse, and an object that leaves either list goes back
// to the default, once; the objects the tag remembers afterwards are exactly
// those an emptied list gives back.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/mode_writes.h"
#include "tests/support/visibility_scene.h"

namespace kestrove_test {
namespace {

// One of the tag's lists, and the mode its objects take while the tag's object is hidden.
struct TagList {
  const char* name;
  int32_t id;
  int32_t listed_mode;
};

constexpr TagList kObjectsList = {"Objects", KESTROVE_OBJECTS, HOST_SHOW_OFF};
constexpr TagList kOppositeList = {"Opposite", KESTROVE_OPPOSITE, HOST_SHOW_ON};

// The two parameters of an object written: to the list's mode, or back to the default.
struct Written {
  std::string object;
  bool listed;
};

struct ListEdit {
  const char* name;
  std::vector<std::string> before;
  std::optional<std::vector<std::string>> after;  // none: the list is taken away
  bool withhold_library;
  std::vector<Written> writes;
  std::vector<std::string> remembered;  // the objects the tag remembers afterwards
  bool objects_list_only;               // the tag's object as an opposite is never written, a case of its own
};

Written Listed(const std::string& object) {
  return {object, true};
}
Written Left(const std::string& object) {
  return {object, false};
}

const std::vector<ListEdit> kEdits = {
    {"Unchanged", {"A", "B"}, {{"A", "B"}}, false, {Listed("A"), Listed("B")}, {"A", "B"}, false},
    {"Shrunk", {"A", "B"}, {{"A"}}, false, {Left("B"), Listed("A")}, {"A"}, false},
    {"Replaced", {"A", "B"}, {{"A", "C"}}, false, {Left("B"), Listed("A"), Listed("C")}, {"A", "C"}, false},
    {"ReplacedAndGrown",
     {"A", "B"},
     {{"C", "A", "D"}},
     false,
     {Left("B"), Listed("C"), Listed("A"), Listed("D")},
     {"C", "A", "D"},
     false},
    {"Reordered", {"A", "B"}, {{"B", "A"}}, false, {Listed("B"), Listed("A")}, {"B", "A"}, false},
    {"Emptied", {"A", "B"}, {{}}, false, {Left("A"), Left("B")}, {}, false},
    // The tag's own object is no listed object: never written or reset.
    {"HoldsTheTagsObject", {"Cube", "A"}, {{"Cube", "A"}}, false, {Listed("A")}, {"A"}, true},
    {"TakenAway", {"A", "B"}, std::nullopt, false, {}, {"A", "B"}, false},
    {"LibraryWithheld", {"A", "B"}, {{"A", "B"}}, true, {Left("A"), Left("B")}, {}, false},
};

using ListEditCase = std::pair<TagList, ListEdit>;

std::vector<ListEditCase> EveryListEdit() {
  std::vector<ListEditCase> cases;
  for (const TagList& list : {kObjectsList, kOppositeList}) {
    for (const ListEdit& edit : kEdits) {
      if (edit.objects_list_only && list.id != KESTROVE_OBJECTS) continue;
      cases.emplace_back(list, edit);
    }
  }
  return cases;
}

void PrintTo(const ListEditCase& test_case, std::ostream* os) {
  *os << test_case.first.name << " " << test_case.second.name;
}

class ListEditTest : public VisibilitySceneTest, public testing::WithParamInterface<ListEditCase> {
 protected:
  const TagList& list() const { return GetParam().first; }
  void List(const std::vector<std::string>& names) {
    if (list().id == KESTROVE_OBJECTS) {
      ListObjects(names);
    } else {
      ListOpposites(names);
    }
  }
  std::vector<std::string> Expected(const std::vector<Written>& writes) const {
    std::vector<std::string> expected;
    for (const Written& written : writes) {
      for (const std::string& write :
           WritesOf(written.object, written.listed ? list().listed_mode : HOST_SHOW_DEFAULT))
        expected.push_back(write);
    }
    return expected;
  }
};

TEST_P(ListEditTest, ListedObjectsTakeTheListsModeAndLeaversGoBackToDefault) {
  const ListEdit& edit = GetParam().second;
  // The tag's object is hidden and stays so: only the list step writes below.
  StartWithObjects({"A", "B", "C", "D"});
  Set(KESTROVE_START_HIDDEN, 1);
  List(edit.before);
  EvaluateAt(0);
  Forget();
  if (edit.after) {
    List(*edit.after);
  } else {
    host().DropIncludeList(tag, list().id);
  }
  host().options().provide_include_list_library = !edit.withhold_library;
  EvaluateAt(0);
  EXPECT_EQ(Writes(), Expected(edit.writes));
  ExpectModeWritesInPairs(host());
  if (edit.withhold_library || (edit.after && edit.after->empty())) {
    Forget();
    EvaluateAt(0);
    EXPECT_TRUE(Writes().empty()) << "reset once only";
  }
  // An emptied list gives exactly the remembered objects back to the default.
  host().options().provide_include_list_library = true;
  List({});
  Forget();
  EvaluateAt(0);
  std::vector<Written> resets;
  for (const std::string& name : edit.remembered) resets.push_back(Left(name));
  EXPECT_EQ(Writes(), Expected(resets));
}

INSTANTIATE_TEST_SUITE_P(Edits, ListEditTest, testing::ValuesIn(EveryListEdit()),
                         [](const testing::TestParamInfo<ListEditCase>& info) {
                           return std::string(info.param.first.name) + "_" + info.param.second.name;
                         });

}  // namespace
}  // namespace kestrove_test
