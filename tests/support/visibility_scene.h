// The fixture of the tests of the tag's visibility controls (Switch, Shown
// as, Delay per object, Opposite objects): the scene of PluginHostTest with
// named objects for the tag's two lists, and what the tag wrote, keyed and
// played, as text.
#ifndef KESTROVE_TESTS_SUPPORT_VISIBILITY_SCENE_H
#define KESTROVE_TESTS_SUPPORT_VISIBILITY_SCENE_H

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "tests/support/plugin_host.h"

namespace kestrove_test {

// The writes of value to each of parameters of object, as Writes() shows them.
std::vector<std::string> WritesOf(const std::string& object, const std::vector<int32_t>& parameters,
                                  int32_t value);
// Both visibility parameters, editor first.
std::vector<std::string> WritesOf(const std::string& object, int32_t value);
std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts);

class VisibilitySceneTest : public PluginHostTest {
 protected:
  // StartScene with the objects named, made in the document after Cube.
  // "Gone" among them is made too, and deleted by DeleteGone.
  void StartWithObjects(const std::vector<std::string>& names);
  // "Cube" is the tag's object.
  HostNode* Named(const std::string& name) const { return objects_.at(name); }
  // The Objects list (KESTROVE_OBJECTS) or the Opposite objects list of the named objects.
  void ListObjects(const std::vector<std::string>& names);
  void ListOpposites(const std::vector<std::string>& names);
  void DeleteGone();
  void Set(int32_t id, int32_t value) { host().SetTagParameter(tag, id, value); }
  // What the next step writes, from a clean log.
  void Forget() { host().effects().Clear(); }
  // The writes to the named object alone, in order.
  std::vector<std::string> WritesTo(const std::string& name) const;
  void Bake();
  // The named object's tracks as TrackText shows them, by parameter.
  std::vector<std::string> TracksOf(const std::string& name);
  // "Lamp inserted 901", in the order the host saw them.
  std::vector<std::string> TrackChanges();
  // The document played from first to last, as PlayedModes shows it.
  std::vector<std::string> Play(int32_t first, int32_t last);

 private:
  std::vector<HostNode*> ObjectsNamed(const std::vector<std::string>& names) const;

  std::map<std::string, HostNode*> objects_;
};

}  // namespace kestrove_test

#endif
