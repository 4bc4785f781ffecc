// The baked tracks replaying the tag's timeline: random lists, rates, start
// states and objects, played in random orders with the tag and again from
// the tracks after it is deleted.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/bake_fixture.h"
#include "tests/support/property_seed.h"

namespace kestrove_test {
namespace {

// ---- the baked tracks replay the tag --------------------------------------

std::string FramesText(const std::vector<int32_t>& frames) {
  // The text is empty only before the first frame goes in, so that one check keeps a comma off the
  // front: {10, 25} gives "10,25" and an empty list gives "".
  std::string text;
  for (int32_t frame : frames) text += (text.empty() ? "" : ",") + std::to_string(frame);
  return text;
}

// The first frame at which two plays of one object differ, or "".
std::string FirstDifference(const std::vector<hostsim::FrameVisibility>& tag_play,
                            const std::vector<hostsim::FrameVisibility>& baked_play) {
  // The loop below indexes both plays up to the tag's length, so unequal lengths have to return
  // before it starts.
  if (tag_play.size() != baked_play.size()) return "plays of different lengths";
  for (size_t i = 0; i < tag_play.size(); ++i) {
    // Frame numbers are not compared. Both plays come from the same order list, so entry i stands
    // for the same frame in each, and a.frame can name it in the message.
    const hostsim::FrameVisibility& a = tag_play[i];
    const hostsim::FrameVisibility& b = baked_play[i];
    if (a.editor != b.editor || a.render != b.render) {
      return "frame " + std::to_string(a.frame) + ": tag " + std::to_string(a.editor) + "/" +
             std::to_string(a.render) + ", baked " + std::to_string(b.editor) + "/" +
             std::to_string(b.render);
    }
  }
  return "";
}

// Each frame of order evaluated in turn, with the object's modes after it.
std::vector<hostsim::FrameVisibility> PlayInOrder(hostsim::Host& host, HostNode* scene, HostNode* object,
                                                  const std::vector<int32_t>& order) {
  std::vector<hostsim::FrameVisibility> timeline;
  for (int32_t frame : order) {
    // The time is handed over as frame over rate, so frame 12 at 24 fps is half a second. The rate
    // is read from the scene, which must have its frame rate set before the play starts.
    host.SetTime(scene, HostTime{static_cast<double>(frame), static_cast<double>(scene->frame_rate)});
    host.Evaluate(scene);
    // The modes are read straight after the evaluation, before the next frame can change them. A
    // parameter the object does not hold reads as HOST_SHOW_DEFAULT and so compares equal to one
    // set to that value.
    timeline.push_back({frame,
                        host.IntParameter(object, HOST_OBJECT_SHOW_IN_EDITOR).value_or(HOST_SHOW_DEFAULT),
                        host.IntParameter(object, HOST_OBJECT_SHOW_IN_RENDER).value_or(HOST_SHOW_DEFAULT)});
  }
  return timeline;
}

// The frames around the list in a random order: jumps and scrubs both ways.
TEST_F(BakeTest, BakedTracksReplayTheTagsTimeline) {
  const uint32_t seed = PropertySeed();
  std::cout << "bake property: seed " << seed << "\n";
  SCOPED_TRACE("seed " + std::to_string(seed) + " (set KESTROVE_PROPERTY_SEED to repeat)");
  // One generator feeds the whole test, so a seed repeats a run only while the draws keep their
  // number and order. A draw added in the middle changes the cases after it.
  std::mt19937 random(seed);
  // At least one frame, because min_element and max_element are dereferenced below. Frames may
  // repeat, and they go to the tag unsorted.
  std::uniform_int_distribution<int> length(1, 12);
  std::uniform_int_distribution<int32_t> frame(-60, 200);
  const int32_t rates[] = {24, 25, 30, 60};
  std::uniform_int_distribution<size_t> rate_index(0, std::size(rates) - 1);
  for (int list = 0; list < 200; ++list) {
    std::vector<int32_t> frames(static_cast<size_t>(length(random)));
    for (int32_t& f : frames) f = frame(random);
    const int32_t frame_rate = rates[rate_index(random)];
    std::vector<int32_t> order;
    // Five frames of margin on both sides: for frames {10, 25} the order covers 5 to 30, which
    // plays the state before the first switch and the state after the last one.
    for (int32_t f = *std::min_element(frames.begin(), frames.end()) - 5;
         f <= *std::max_element(frames.begin(), frames.end()) + 5; ++f) {
      order.push_back(f);
    }
    // Shuffled once per list. Both start states, and the two plays of each, share this order,
    // which is what lets FirstDifference pair entries by index.
    std::shuffle(order.begin(), order.end(), random);
    for (bool start_hidden : {false, true}) {
      HostNode* scene = host().CreateDocument("Play");
      host().SetFrameRate(scene, frame_rate);
      HostNode* object = host().CreateObject(scene, "Cube");
      HostNode* played = host().CreateTag(object, KESTROVE_PLUGIN_ID);
      ASSERT_NE(played, nullptr);
      host().SetTagParameter(played, KESTROVE_START_HIDDEN, start_hidden ? 1 : 0);
      for (int32_t f : frames) AddFrame(f, played);
      // This play has to come before the bake. The object has no tracks yet, so its modes come
      // from the tag, and the evaluations make the tag take over its start state, which is the one
      // the bake writes as the first key.
      const std::vector<hostsim::FrameVisibility> by_tag = PlayInOrder(host(), scene, object, order);
      EXPECT_EQ(host().PressButton(played, KESTROVE_CONVERT), 1);
      // With the tag deleted, only the tracks are left to change the object's modes in the second
      // play.
      host().DeleteNode(played);
      const std::vector<hostsim::FrameVisibility> by_tracks = PlayInOrder(host(), scene, object, order);
      const std::string difference = FirstDifference(by_tag, by_tracks);
      // The difference is already held as text, so the scene can go before the ASSERT below, which
      // leaves the test on the first failure.
      host().DeleteNode(scene);
      host().effects().Clear();
      ASSERT_EQ(difference, "") << "frames " << FramesText(frames) << " at " << frame_rate
                                << " fps, starting " << (start_hidden ? "hidden" : "shown");
    }
  }
}

// Every object's modes after each frame of order is evaluated in turn, one
// line per evaluation: "12: Cube 01 A 22 ...", objects in document order.
std::vector<std::string> PlayAllInOrder(hostsim::Host& host, HostNode* scene,
                                        const std::vector<int32_t>& order) {
  std::vector<std::string> lines;
  for (int32_t frame : order) {
    host.SetTime(scene, HostTime{static_cast<double>(frame), static_cast<double>(scene->frame_rate)});
    host.Evaluate(scene);
    std::string line = std::to_string(frame) + ":";
    for (HostNode* object : host.Objects(scene)) {
      // Name and modes share one line, so comparing lines also catches an object that is missing
      // or comes in another order. The editor digit stands before the render digit.
      line +=
          " " + host.Name(object) + " " +
          std::to_string(host.IntParameter(object, HOST_OBJECT_SHOW_IN_EDITOR).value_or(HOST_SHOW_DEFAULT)) +
          std::to_string(host.IntParameter(object, HOST_OBJECT_SHOW_IN_RENDER).value_or(HOST_SHOW_DEFAULT));
    }
    lines.push_back(line);
  }
  return lines;
}

std::string NamesText(const std::vector<std::string>& names) {
  std::string text;
  // Repeats are kept, so a failure shows the list as it was drawn: "A,Gone,A".
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

// The same with the objects baked too: listed objects with a delay (which
// the tag's own object, second entries and a deleted object do not count
// towards), opposite objects, objects in both lists, every Switch and Shown
// as value, every Order, and frames typed or drawn by a random pattern. After
// the tag is deleted every object plays from its tracks as it did with the
// tag.
TEST_F(BakeTest, BakedTracksReplayTheListedAndOppositeObjectsToo) {
  const uint32_t seed = PropertySeed();
  std::cout << "bake property with the objects: seed " << seed << "\n";
  SCOPED_TRACE("seed " + std::to_string(seed) + " (set KESTROVE_PROPERTY_SEED to repeat)");
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> length(1, 10);
  std::uniform_int_distribution<int32_t> frame(-60, 200);
  std::uniform_int_distribution<int32_t> delay(-25, 25);
  // The range goes one past both ends of the values 0, 1 and 2, so a Switch outside them must also
  // play the same from the tag and from the tracks.
  std::uniform_int_distribution<int32_t> switch_value(-1, 3);
  std::uniform_int_distribution<int32_t> shown_as(-1, 2);
  std::uniform_int_distribution<int> listed_count(0, 5);
  std::uniform_int_distribution<int> opposite_count(0, 4);
  std::uniform_int_distribution<int> coin(0, 1);
  std::uniform_int_distribution<int32_t> order_value(-1, 3);
  std::uniform_int_distribution<int32_t> seed_value(0, 1000);
  std::uniform_int_distribution<int32_t> span(0, 80);
  std::uniform_int_distribution<int32_t> every(1, 8);
  std::uniform_int_distribution<int32_t> shortest_gap(1, 3);
  // "Cube" carries the tag and "Gone" is deleted before the first play. Names are picked with
  // repetition, so a list can hold either of them, or one name twice.
  const std::vector<std::string> pool = {"Cube", "A", "B", "C", "D", "Gone"};
  std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
  const int32_t rates[] = {24, 25, 30, 60};
  std::uniform_int_distribution<size_t> rate_index(0, std::size(rates) - 1);
  for (int round = 0; round < 120; ++round) {
    std::vector<int32_t> frames(static_cast<size_t>(length(random)));
    for (int32_t& f : frames) f = frame(random);
    const int32_t frame_rate = rates[rate_index(random)];
    // About half the rounds have no delay at all; the others draw one, which can also be negative.
    const int32_t d = coin(random) != 0 ? 0 : delay(random);
    const int32_t switched = switch_value(random);
    const int32_t shown = shown_as(random);
    const int32_t start_hidden = coin(random);
    const int32_t object_order = order_value(random);
    const int32_t seed_of_tag = seed_value(random);
    const bool drawn = coin(random) != 0;
    // Taken from the typed frames before a drawn round clears them below, so the list must not be
    // emptied any earlier.
    const int32_t pattern_from = frames.front();
    const int32_t pattern_to = pattern_from + span(random);
    const int32_t pattern_every = every(random);
    const int32_t pattern_gap = shortest_gap(random);
    std::vector<std::string> listed(static_cast<size_t>(listed_count(random)));
    for (std::string& name : listed) name = pool[pick(random)];
    std::vector<std::string> opposites(static_cast<size_t>(opposite_count(random)));
    for (std::string& name : opposites) name = pool[pick(random)];
    if (drawn) {
      // For a drawn round the list becomes the whole range of the pattern, whichever frames of it
      // the tag ends up with. It then serves only to span the play order and to fill the failure
      // text.
      frames.clear();
      for (int64_t f = pattern_from; f <= pattern_to; ++f) frames.push_back(static_cast<int32_t>(f));
    }
    // Far enough either side for the last listed object's shifted frames.
    const int32_t margin = 5 + 4 * std::abs(d);
    std::vector<int32_t> order;
    for (int32_t f = *std::min_element(frames.begin(), frames.end()) - margin;
         f <= *std::max_element(frames.begin(), frames.end()) + margin; ++f) {
      order.push_back(f);
    }
    std::shuffle(order.begin(), order.end(), random);

    HostNode* scene = host().CreateDocument("Play");
    host().SetFrameRate(scene, frame_rate);
    std::map<std::string, HostNode*> objects;
    for (const std::string& name : pool) objects[name] = host().CreateObject(scene, name);
    HostNode* played = host().CreateTag(objects.at("Cube"), KESTROVE_PLUGIN_ID);
    ASSERT_NE(played, nullptr);
    host().SetTagParameter(played, KESTROVE_PATTERN_SEED, seed_of_tag);
    if (drawn) {
      host().SetTagParameter(played, KESTROVE_PATTERN_KIND, 1);
      host().SetTagParameter(played, KESTROVE_PATTERN_FROM, pattern_from);
      host().SetTagParameter(played, KESTROVE_PATTERN_TO, pattern_to);
      host().SetTagParameter(played, KESTROVE_PATTERN_STEP, pattern_every);
      host().SetTagParameter(played, KESTROVE_PATTERN_MIN_GAP, pattern_gap);
      // The press comes after the pattern's settings, since it is what adds the frames they
      // describe.
      EXPECT_EQ(host().PressButton(played, KESTROVE_ADD_PATTERN), 1);
    } else {
      for (int32_t f : frames) AddFrame(f, played);
    }
    host().SetTagParameter(played, KESTROVE_ORDER, object_order);
    for (const auto& [list, names] :
         {std::pair{KESTROVE_OBJECTS, listed}, std::pair{KESTROVE_OPPOSITE, opposites}}) {
      std::vector<HostNode*> entries;
      for (const std::string& name : names) entries.push_back(objects.at(name));
      host().SetIncludeList(played, entries, list);
    }
    // Deleted only after both lists are filled, so a list that names it holds an entry whose
    // object no longer exists.
    host().DeleteNode(objects.at("Gone"));
    host().SetTagParameter(played, KESTROVE_START_HIDDEN, start_hidden);
    host().SetTagParameter(played, KESTROVE_DELAY, d);
    host().SetTagParameter(played, KESTROVE_SWITCH, switched);
    host().SetTagParameter(played, KESTROVE_SHOWN_AS, shown);
    host().SetTagParameter(played, KESTROVE_BAKE_OBJECTS, 1);

    const std::vector<std::string> by_tag = PlayAllInOrder(host(), scene, order);
    // Drops what the first play recorded, so the console lines read below are those of the bake
    // alone.
    host().effects().Clear();
    EXPECT_EQ(host().PressButton(played, KESTROVE_CONVERT), 1);
    // Read before the tag is deleted and the tracks are played, so nothing those steps record can
    // mix in.
    const std::vector<std::string> console = ConsoleLines();
    host().DeleteNode(played);
    const std::vector<std::string> by_tracks = PlayAllInOrder(host(), scene, order);
    host().DeleteNode(scene);
    host().effects().Clear();
    const std::string where =
        "frames " + FramesText(frames) + " at " + std::to_string(frame_rate) + " fps, starting " +
        (start_hidden != 0 ? "hidden" : "shown") + ", delay " + std::to_string(d) + ", switch " +
        std::to_string(switched) + ", shown as " + std::to_string(shown) + ", objects " + NamesText(listed) +
        ", opposite " + NamesText(opposites) + ", order " + std::to_string(object_order) + " seed " +
        std::to_string(seed_of_tag) +
        (drawn ? ", drawn from " + std::to_string(pattern_from) + " to " + std::to_string(pattern_to) +
                     " every " + std::to_string(pattern_every) + " gap " + std::to_string(pattern_gap)
               : "");
    // A single line means the bake reported no visibility it had left unchanged and no list it
    // could not read.
    ASSERT_EQ(console, std::vector<std::string>{"ConvertToKeyframes."}) << where;
    // Both plays add one line per entry of order, so they are equally long and the first mismatch
    // is the first evaluation that went differently.
    const auto mismatch = std::mismatch(by_tag.begin(), by_tag.end(), by_tracks.begin(), by_tracks.end());
    // The streamed text is evaluated only when the assertion fails, and then mismatch.first is not
    // the end, so it can be dereferenced there.
    ASSERT_TRUE(mismatch.first == by_tag.end())
        << where << "\n  tag:   " << *mismatch.first
        << "\n  baked: " << (mismatch.second == by_tracks.end() ? std::string("none") : *mismatch.second);
  }
}

}  // namespace
}  // namespace kestrove_test
