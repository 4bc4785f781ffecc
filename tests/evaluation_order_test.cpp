// The object's mode follows the frame whatever was evaluated before it: jumps,
// scrubs, renders of a range, farm slices and copies all give each frame the
// mode the drop-down promises for it, and the baked tracks agree.
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/played_modes.h"
#include "tests/support/plugin_host.h"
#include "tests/support/switch_rule_model.h"

namespace kestrove_test {
namespace {

// ---- what the drop-down promises ---------------------------------------------

struct Promise {
  // With no listed frame this stays false, and PromisedMode then answers HOST_SHOW_ON for every
  // frame.
  bool start_hidden = false;
  std::map<int32_t, int32_t> modes;  // listed frame -> mode from that frame on
};

// Read from the labels alone: "Frame On - 10" shows from frame 10 on, "Frame
// Off - 20" hides. The state before the first listed frame is the opposite of
// the first label's.
Promise PromiseOfPanel(const hostsim::Panel& panel) {
  // Takes the promise from the label text the user reads, so a label that disagrees with what the
  // tag does shows up as a mismatch at the evaluated frames.
  Promise promise;
  for (const hostsim::PanelParameter& parameter : panel.parameters) {
    if (parameter.id != KESTROVE_FRAME_LIST) continue;
    for (const hostsim::CycleEntry& entry : parameter.entries) {
      const std::string on = "Frame On - ";
      const std::string off = "Frame Off - ";
      // Searching from position 0 only makes this a prefix test. The rest of the label goes to
      // std::stoi, which accepts a sign, so "Frame On - -10" lists frame -10. An entry with
      // neither prefix adds nothing.
      if (entry.label.rfind(on, 0) == 0) {
        promise.modes[std::stoi(entry.label.substr(on.size()))] = HOST_SHOW_ON;
      } else if (entry.label.rfind(off, 0) == 0) {
        promise.modes[std::stoi(entry.label.substr(off.size()))] = HOST_SHOW_OFF;
      }
    }
  }
  // The map is sorted, so begin() is the lowest listed frame, whatever order the panel lists its
  // entries in. If that frame is 10 and it shows, the object must have been hidden before it, so
  // frame 5 is promised hidden.
  if (!promise.modes.empty()) promise.start_hidden = promise.modes.begin()->second == HOST_SHOW_ON;
  return promise;
}

int32_t PromisedMode(const Promise& promise, int32_t frame) {
  // Finds the first listed frame strictly after the asked one, so the entry before it is the last
  // switch at or before the frame. With switches at 10, 20 and 30, frame 20 finds 30 and steps
  // back to 20: a switch already counts on its own frame. Frame 5 finds 10, which is begin(), and
  // gets the start state.
  auto after = promise.modes.upper_bound(frame);
  if (after == promise.modes.begin()) return promise.start_hidden ? HOST_SHOW_OFF : HOST_SHOW_ON;
  return std::prev(after)->second;
}

// ---- a table of evaluation orders ---------------------------------------------

struct Step {
  enum Kind { kEvaluate, kStartHidden, kRender, kSaveOpenRender, kCopyEvaluate } kind;
  // For kStartHidden this holds the new parameter value, not a frame.
  int32_t first = 0;
  int32_t last = 0;   // evaluations: frames first to last, either way round
  int32_t chunk = 0;  // renders: slices of chunk frames, 0 for one
};

// Both ends are evaluated, and a last below first plays backwards: Play(40, 0) scrubs from 40 down
// to 0.
Step Play(int32_t first, int32_t last) {
  return {Step::kEvaluate, first, last, 0};
}
Step At(int32_t frame) {
  return Play(frame, frame);
}
Step SetStartHidden(int32_t value) {
  return {Step::kStartHidden, value, value, 0};
}
Step Render(int32_t first, int32_t last, int32_t chunk = 0) {
  return {Step::kRender, first, last, chunk};
}
Step SaveOpenRender(int32_t first, int32_t last) {
  return {Step::kSaveOpenRender, first, last, 0};
}
Step CopyEvaluate(int32_t first, int32_t last) {
  return {Step::kCopyEvaluate, first, last, 0};
}

// The steps of a case run on one scene without a reset, so each starts from the state the earlier
// ones left. That history is what a case tests, so the order of its steps matters.
struct OrderCase {
  const char* name;
  std::vector<int32_t> frames;
  int32_t start_hidden;
  std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name for the parameter
// in its messages, instead of the struct's bytes.
void PrintTo(const OrderCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class EvaluationOrderTest : public PluginHostTest, public testing::WithParamInterface<OrderCase> {
 protected:
  // The promise as the panel shows it once the tag has taken its start state over.
  Promise CurrentPromise() { return PromiseOfPanel(host().BuildPanel(tag)); }

  // Reads the panel afresh on each call, so after a kStartHidden step the expectation follows the
  // changed parameter.
  void ExpectPromisedModes(HostNode* object, int32_t frame) {
    const int32_t promised = PromisedMode(CurrentPromise(), frame);
    EXPECT_EQ(Mode(object, HOST_OBJECT_SHOW_IN_EDITOR), promised) << "editor at frame " << frame;
    EXPECT_EQ(Mode(object, HOST_OBJECT_SHOW_IN_RENDER), promised) << "render at frame " << frame;
  }

  // A failed ASSERT here returns from this helper only. Its caller carries on, which lets the
  // kSaveOpenRender step still delete the document it opened.
  void ExpectRenderKeepsThePromise(const std::optional<std::vector<hostsim::ObjectTimeline>>& rendered,
                                   int32_t first, int32_t last) {
    ASSERT_TRUE(rendered.has_value());
    ASSERT_EQ(rendered->size(), 1u);
    const std::vector<hostsim::FrameVisibility> frames = FramesOf(rendered->front());
    // Both ends of the range are rendered: 15 to 40 must give 26 frames.
    ASSERT_EQ(frames.size(), static_cast<size_t>(last - first + 1));
    // Comes from the fixture's own tag even when the render was of a reopened document, so a list
    // lost or changed by saving and loading fails the comparison.
    const Promise promise = CurrentPromise();
    for (size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].frame, first + static_cast<int32_t>(i));
      EXPECT_EQ(frames[i].render, PromisedMode(promise, frames[i].frame))
          << "rendered frame " << frames[i].frame;
    }
  }

  void Run(const Step& step) {
    // Equal ends give 1, but the loops below stop on the last frame before they would step, so
    // At(15) evaluates one frame.
    const int32_t direction = step.last >= step.first ? 1 : -1;
    switch (step.kind) {
      case Step::kEvaluate:
        // The loop has no condition because the frame may go up or down. The test for the last
        // frame comes after the evaluation, so that frame is checked too.
        for (int32_t frame = step.first;; frame += direction) {
          EvaluateAt(frame);
          ExpectPromisedModes(cube, frame);
          if (frame == step.last) break;
        }
        break;
      case Step::kStartHidden:
        // Nothing is evaluated here; the new start state is first checked by the step that
        // follows.
        host().SetTagParameter(tag, KESTROVE_START_HIDDEN, step.first);
        break;
      case Step::kRender:
        ExpectRenderKeepsThePromise(host().RenderFrames(document, step.first, step.last, nullptr, step.chunk),
                                    step.first, step.last);
        break;
      case Step::kSaveOpenRender: {
        // The process id keeps test processes that run at the same time from writing and removing
        // each other's file.
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("kestrove-order-" + std::to_string(getpid()) + ".ksdf");
        ASSERT_TRUE(host().SaveDocument(document, file));
        HostNode* opened = host().LoadDocument(file);
        // Removed before the check on opened, so a failed load does not leave the file behind.
        std::filesystem::remove(file);
        ASSERT_NE(opened, nullptr);
        ExpectRenderKeepsThePromise(host().RenderFrames(opened, step.first, step.last), step.first,
                                    step.last);
        host().DeleteNode(opened);
        break;
      }
      case Step::kCopyEvaluate: {
        // The copy is made in the middle of the case and first evaluated at step.first. After
        // Play(0, 5), CopyEvaluate(25, 35) asks it for frame 25 first, past the switches at 10 and
        // 20. It is held to the promise of the original's tag.
        HostNode* copy = host().DuplicateObject(cube, "Copy");
        ASSERT_NE(copy, nullptr);
        for (int32_t frame = step.first;; frame += direction) {
          EvaluateAt(frame);
          ExpectPromisedModes(copy, frame);
          if (frame == step.last) break;
        }
        host().DeleteNode(copy);
        break;
      }
    }
  }
};

TEST_P(EvaluationOrderTest, EveryEvaluatedFrameShowsTheModeTheDropDownPromises) {
  const OrderCase& c = GetParam();
  StartScene();
  for (int32_t frame : c.frames) AddFrame(frame);
  host().SetTagParameter(tag, KESTROVE_START_HIDDEN, c.start_hidden);
  for (const Step& step : c.steps) {
    // The steps lie in one vector and step refers into it, so the difference of the addresses is
    // the step's index.
    SCOPED_TRACE("step " + std::to_string(&step - c.steps.data()));
    Run(step);
    // A fatal failure inside Run only returns from Run. Without this check the remaining steps
    // would run on a scene left in an unknown state.
    if (HasFatalFailure()) return;
  }
}

// The ranges are chosen so that a frame's mode often depends on a switch not evaluated just before
// it. At(35) after frame 5 jumps over 10, 20 and 30; Render(50, 80, 3) starts after the switch at
// 40; and a chunk of 1 makes each of the 101 frames a slice of its own.
INSTANTIATE_TEST_SUITE_P(
    Orders, EvaluationOrderTest,
    testing::Values(
        OrderCase{
            "JumpForwardPastListedFrames", {10, 20, 30}, 1, {Play(0, 5), At(35), At(15), At(25), At(5)}},
        OrderCase{"ScrubBackAcrossListedFrames", {10, 20, 30}, 1, {Play(0, 40), Play(40, 0)}},
        OrderCase{"StartInTheMiddleOfTheList", {10, 40, 60, 90}, 0, {At(50), At(75), At(39), At(100)}},
        OrderCase{"TheSameFrameTwice", {10, 20, 30}, 1, {At(15), At(15), At(30), At(30), At(15)}},
        OrderCase{"StartStateChangeInTheMiddle",
                  {10, 20, 30},
                  0,
                  {Play(0, 25), SetStartHidden(1), At(25), At(26), At(5), SetStartHidden(0), At(5), At(35)}},
        OrderCase{"RenderOfASubRange", {10, 20, 30}, 1, {Play(0, 5), Render(15, 40), Render(50, 60)}},
        OrderCase{"SavedThenRenderedFromTheMiddle", {10, 20, 30}, 1, {Play(0, 5), SaveOpenRender(15, 40)}},
        OrderCase{"ChunkedRender", {10, 40, 60, 90}, 1, {Play(0, 100), Render(0, 100, 7), Render(50, 80, 3)}},
        OrderCase{"ChunkedRenderOfAFreshScene", {10, 40, 60, 90}, 0, {Render(0, 100, 1)}},
        OrderCase{"CopysFirstEvaluation", {10, 20, 30}, 1, {Play(0, 5), CopyEvaluate(25, 35)}},
        OrderCase{"NegativeFramesAndZero", {-10, 0, 10}, 0, {At(5), At(-5), At(-20), Play(12, -12)}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// A farm's chunked render is the editor's playback of the same range, frame
// for frame, for every object.
TEST_F(EvaluationOrderTest, AChunkedRenderEqualsPlayingTheRange) {
  StartScene();
  for (int32_t frame : {10, 40, 60, 90}) AddFrame(frame);
  HostNode* lamp = host().CreateObject(document, "Lamp");
  // The included lamp gives the play and the render a second timeline, so the comparison covers
  // more than the tag's own object.
  host().SetIncludeList(tag, {lamp});
  const std::vector<hostsim::ObjectTimeline> played = host().PlayFrames(document, 0, 100);
  // The 101 frames make 15 slices, starting at 0, 7, 14 and so on up to 98, the last with three
  // frames. None of 10, 40, 60 and 90 is a slice's start, so a slice left unjoined would show as
  // an extra run below.
  const auto rendered = host().RenderFrames(document, 0, 100, nullptr, 7);
  ASSERT_TRUE(rendered.has_value());
  ASSERT_EQ(rendered->size(), played.size());
  // Timelines are paired by index, so the play and the render must list their objects in the same
  // order.
  for (size_t object = 0; object < played.size(); ++object) {
    const std::vector<hostsim::FrameVisibility> played_frames = FramesOf(played[object]);
    const std::vector<hostsim::FrameVisibility> rendered_frames = FramesOf((*rendered)[object]);
    // The slices' runs joined where a run goes on across a slice's start.
    EXPECT_EQ((*rendered)[object].runs.size(), played[object].runs.size()) << played[object].object;
    ASSERT_EQ(rendered_frames.size(), played_frames.size());
    for (size_t i = 0; i < played_frames.size(); ++i) {
      EXPECT_EQ(rendered_frames[i].frame, played_frames[i].frame);
      EXPECT_EQ(rendered_frames[i].render, played_frames[i].render)
          << played[object].object << " at frame " << played_frames[i].frame;
    }
  }
}

// A long play keeps a run per switch, not a mode per frame.
TEST_F(EvaluationOrderTest, APlayHoldsItsSwitchesNotItsFrames) {
  StartScene();
  for (int32_t frame : {10, 20}) AddFrame(frame);
  HostNode* lamp = host().CreateObject(document, "Lamp");
  host().SetIncludeList(tag, {lamp});
  const std::vector<hostsim::ObjectTimeline> played = host().PlayFrames(document, 0, 20000);
  ASSERT_EQ(played.size(), 2u);
  for (const hostsim::ObjectTimeline& object : played) {
    SCOPED_TRACE(object.object);
    // One run from the first frame and one from each switch. They cover 10, 10 and 19981 frames,
    // which add up to the 20001 that FramesOf must give back.
    ASSERT_EQ(object.runs.size(), 3u);
    EXPECT_EQ(object.runs[0].frame, 0);
    EXPECT_EQ(object.runs[1].frame, 10);
    EXPECT_EQ(object.runs[2].frame, 20);
    EXPECT_EQ(object.last_frame, 20000);
    EXPECT_EQ(FramesOf(object).size(), 20001u);
  }
}

// ---- the switch rule in random orders -----------------------------------------

struct Evaluated {
  int32_t frame;
  int32_t editor;
  int32_t render;
};

class RandomOrderTest : public PluginHostTest {
 protected:
  // Entry i of the result belongs to order[i], repeats included, which lets the test compare two
  // passes and the rule by index.
  std::vector<Evaluated> EvaluateInOrder(HostNode* scene, HostNode* object, const std::vector<int32_t>& order,
                                         int32_t frame_rate) {
    std::vector<Evaluated> modes;
    for (int32_t frame : order) {
      host().SetTime(scene, HostTime{static_cast<double>(frame), static_cast<double>(frame_rate)});
      host().Evaluate(scene);
      modes.push_back(
          {frame, Mode(object, HOST_OBJECT_SHOW_IN_EDITOR), Mode(object, HOST_OBJECT_SHOW_IN_RENDER)});
    }
    return modes;
  }
};

// Fixed seeds, printed, so a failure can be replayed; the lists reach below
// zero and hold frame 0, and the orders jump, scrub and repeat frames.
TEST_F(RandomOrderTest, ModesFollowTheSwitchRuleAndTheBakedTracksAtEveryEvaluatedFrame) {
  StartPlugin();
  for (uint32_t seed : {20261218u, 31415926u, 16049u, 16000u, 7u}) {
    std::cout << "random-order property: seed " << seed << "\n";
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Seeded anew for each seed, so the 40 rounds of one seed can be replayed without running the
    // seeds before it.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> length(1, 10);
    std::uniform_int_distribution<int32_t> listed_frame(-30, 60);
    // Reaches 10 frames beyond the listed range at both ends, so frames before the first switch
    // and after the last one can come up.
    std::uniform_int_distribution<int32_t> evaluated_frame(-40, 70);
    std::uniform_int_distribution<int> coin(0, 1);
    const int32_t rates[] = {24, 25, 30};
    for (int round = 0; round < 40; ++round) {
      // Never empty, since the length drawn is at least 1. As a set it holds each frame once, in
      // order.
      std::set<int32_t> listed;
      if (coin(random) != 0) listed.insert(0);
      while (listed.size() < static_cast<size_t>(length(random))) listed.insert(listed_frame(random));
      const int32_t start_hidden = coin(random);
      const int32_t frame_rate = rates[random() % std::size(rates)];
      std::vector<int32_t> order(60);
      for (int32_t& frame : order) frame = evaluated_frame(random);
      // Random draws alone might never repeat a frame back to back; this makes evaluations 29 and
      // 30 of every round the same frame.
      order[order.size() / 2] = order[order.size() / 2 - 1];  // the same frame twice

      HostNode* scene = host().CreateDocument("Play");
      host().SetFrameRate(scene, frame_rate);
      HostNode* object = host().CreateObject(scene, "Cube");
      HostNode* played = host().CreateTag(object, KESTROVE_PLUGIN_ID);
      ASSERT_NE(played, nullptr);
      std::vector<int32_t> shuffled(listed.begin(), listed.end());
      // The frames are added in random order while the rule is given the sorted set, so a result
      // that depended on the order of adding would fail.
      std::shuffle(shuffled.begin(), shuffled.end(), random);
      for (int32_t frame : shuffled) AddFrame(frame, played);
      host().SetTagParameter(played, KESTROVE_START_HIDDEN, start_hidden);

      const std::vector<Evaluated> by_tag = EvaluateInOrder(scene, object, order, frame_rate);
      EXPECT_EQ(host().PressButton(played, KESTROVE_CONVERT), 1);
      // The button needs the tag, so the tag goes only after the conversion. It must be gone
      // before the second pass, so that the modes read there come from the baked tracks and not
      // from the tag.
      host().DeleteNode(played);
      const std::vector<Evaluated> by_tracks = EvaluateInOrder(scene, object, order, frame_rate);
      // Both passes are already held in vectors, so the scene can go before the comparisons, and a
      // failed ASSERT below does not leave it behind.
      host().DeleteNode(scene);
      host().effects().Clear();

      std::string list_text;
      for (int32_t frame : listed) list_text += std::to_string(frame) + " ";
      for (size_t i = 0; i < order.size(); ++i) {
        // The expected mode is worked out from the listed frames and the start state, not from the
        // panel's labels as in EvaluationOrderTest, so a wrong label cannot hide a wrong mode
        // here.
        const int32_t rule = RuleMode(listed, start_hidden, order[i]);
        const std::string where = "list " + list_text + "start hidden " + std::to_string(start_hidden) +
                                  ", evaluation " + std::to_string(i) + " at frame " +
                                  std::to_string(order[i]);
        // The first mismatch ends the whole test, later seeds included; where then holds the list,
        // start state and frame needed to reproduce it by hand.
        ASSERT_EQ(by_tag[i].editor, rule) << where;
        ASSERT_EQ(by_tag[i].render, rule) << where;
        ASSERT_EQ(by_tracks[i].editor, rule) << where << " (baked)";
        ASSERT_EQ(by_tracks[i].render, rule) << where << " (baked)";
      }
    }
  }
}

}  // namespace
}  // namespace kestrove_test
