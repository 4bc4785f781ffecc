/*
 * Builds a scene of named objects and reports what happened to them as text. StartWithObjects
 * comes first: it fills the name map through which the lists, the deletion and the track reader
 * find their nodes. Expected texts from WritesOf and Concat have the same form as those from
 * Writes, so whole vectors can be compared, order included.
 */
#include "tests/support/visibility_scene.h"

#include <algorithm>

#include "tests/support/played_modes.h"
#include "tests/support/track_text.h"

namespace kestrove_test {

std::vector<std::string> WritesOf(const std::string& object, const std::vector<int32_t>& parameters,
                                  int32_t value) {
  std::vector<std::string> writes;
  for (int32_t parameter : parameters)
    writes.push_back(object + " " + std::to_string(parameter) + " = " + std::to_string(value));
  return writes;
}

std::vector<std::string> WritesOf(const std::string& object, int32_t value) {
  // The order of the two ids matters, since tests compare the result with the log in sequence.
  return WritesOf(object, {HOST_OBJECT_SHOW_IN_EDITOR, HOST_OBJECT_SHOW_IN_RENDER}, value);
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void VisibilitySceneTest::StartWithObjects(const std::vector<std::string>& names) {
  // StartScene must run first, as it makes the document and the cube used below.
  StartScene();
  objects_["Cube"] = cube;
  // A name given twice makes two objects, but the map keeps only the later one.
  for (const std::string& name : names) objects_[name] = host().CreateObject(document, name);
}

std::vector<HostNode*> VisibilitySceneTest::ObjectsNamed(const std::vector<std::string>& names) const {
  std::vector<HostNode*> list;
  // The list keeps the order of names. An unknown name makes at() throw, which ends the test
  // instead of passing a null node.
  for (const std::string& name : names) list.push_back(objects_.at(name));
  return list;
}

void VisibilitySceneTest::ListObjects(const std::vector<std::string>& names) {
  host().SetIncludeList(tag, ObjectsNamed(names), KESTROVE_OBJECTS);
}

void VisibilitySceneTest::ListOpposites(const std::vector<std::string>& names) {
  host().SetIncludeList(tag, ObjectsNamed(names), KESTROVE_OPPOSITE);
}

void VisibilitySceneTest::DeleteGone() {
  // "Gone" must have been among the names given to StartWithObjects. Its map entry stays after the
  // deletion.
  host().DeleteNode(objects_.at("Gone"));
}

std::vector<std::string> VisibilitySceneTest::WritesTo(const std::string& name) const {
  std::vector<std::string> writes = Writes();
  // The added space makes the match end with the name: "Lamp" does not pick up "Lamp2 901 = 0".
  std::erase_if(writes, [&name](const std::string& write) { return !write.starts_with(name + " "); });
  return writes;
}

void VisibilitySceneTest::Bake() {
  EXPECT_EQ(host().PressButton(tag, KESTROVE_CONVERT), 1);
}

std::vector<std::string> VisibilitySceneTest::TracksOf(const std::string& name) {
  std::vector<std::string> texts;
  for (const hostsim::TrackView& track : host().Tracks(objects_.at(name))) texts.push_back(TrackText(track));
  // Sorting the texts puts "901:" before "902:", whatever order the host returns the tracks in.
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::vector<std::string> VisibilitySceneTest::TrackChanges() {
  std::vector<std::string> changes;
  for (const hostsim::TrackChange& change : host().effects().Of<hostsim::TrackChange>()) {
    // Every action other than kInserted is shown as removed.
    const char* action = change.action == hostsim::TrackAction::kInserted ? " inserted " : " removed ";
    changes.push_back(change.object + action + std::to_string(change.id));
  }
  return changes;
}

std::vector<std::string> VisibilitySceneTest::Play(int32_t first, int32_t last) {
  return PlayedModes(host().PlayFrames(document, first, last));
}

}  // namespace kestrove_test
