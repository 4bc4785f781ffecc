#include "tests/support/bake_fixture.h"

#include "tests/support/track_text.h"

namespace kestrove_test {

std::string ActionWord(const hostsim::TrackChange& change) {
  return change.action == hostsim::TrackAction::kInserted ? "inserted" : "removed";
}

std::vector<std::string> BakeTest::TrackTexts() {
  std::vector<std::string> texts;
  for (const hostsim::TrackView& track : host().Tracks(cube)) texts.push_back(TrackText(track));
  return texts;
}

std::vector<std::string> BakeTest::BothTracks(const std::string& keys) {
  return {"901:" + keys, "902:" + keys};
}

void BakeTest::Bake() {
  EXPECT_EQ(host().PressButton(tag, KESTROVE_CONVERT), 1);
}

void BakeTest::StartHidden() {
  host().SetTagParameter(tag, KESTROVE_START_HIDDEN, 1);
  host().effects().Clear();
  EvaluateAt(0);
  ASSERT_EQ(DirtyMarks(), 1u) << "the start state taken over";
  ASSERT_EQ(Mode(cube, HOST_OBJECT_SHOW_IN_EDITOR), HOST_SHOW_OFF);
}

std::vector<std::string> BakeTest::KeysAdded(int32_t parameter) {
  std::vector<std::string> times;
  for (const hostsim::KeyChange& key : host().effects().Of<hostsim::KeyChange>()) {
    if (key.action == hostsim::KeyAction::kAdded && key.id == parameter)
      times.push_back(NumberText(key.time.numerator) + "/" + NumberText(key.time.denominator));
  }
  return times;
}

std::vector<std::string> BakeTest::TrackChanges() {
  std::vector<std::string> changes;
  for (const hostsim::TrackChange& change : host().effects().Of<hostsim::TrackChange>())
    changes.push_back(ActionWord(change) + " " + std::to_string(change.id));
  return changes;
}

}  // namespace kestrove_test
