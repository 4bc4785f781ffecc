// The fixture of the bake tests: the plug-in's scene, its Convert button and
// the tracks, keys and track changes a bake leaves on the tag's object.
#ifndef KESTROVE_TESTS_SUPPORT_BAKE_FIXTURE_H
#define KESTROVE_TESTS_SUPPORT_BAKE_FIXTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/plugin_host.h"

namespace kestrove_test {

std::string ActionWord(const hostsim::TrackChange& change);

class BakeTest : public PluginHostTest {
 protected:
  void SetUp() override { StartScene(); }

  std::vector<std::string> TrackTexts();

  // The same keys on 901 and 902, each track as TrackText shows it.
  static std::vector<std::string> BothTracks(const std::string& keys);

  void Bake();

  // Starts hidden as the tag knows it: the switch, then an evaluation.
  void StartHidden();

  // Times of the keys in the order the bake added them.
  std::vector<std::string> KeysAdded(int32_t parameter);

  std::vector<std::string> TrackChanges();
};

}  // namespace kestrove_test

#endif
