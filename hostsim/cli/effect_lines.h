// The effects of one action as lines for people, built as the host records
// them: the text form of the effects, one line per effect, such as
//     console: Given frame already defined 20
//     registration refused 1000001 "Probe": id already registered
// except that:
// - a value of an object's editor (901) or render (902) parameter is named:
//     write Cube 901 = 1 (hidden) (set_parameter)
// - the keys a track receives in a row are listed together, each key's time
//   with its frame, and the value then set at that time, in lines of at most
//   the width given, each after the first indented:
//     track Cube 901 inserted: 0/1 (frame 0) = 0 (shown), 2/5 (frame 10) = 1 (hidden),
//       4/5 (frame 20) = 0 (shown)
// - an effect in another document than the script's current one says which:
//     dirty blink flags 64 in Scene (render)
// - an init hook's write while a file is opened says that the file's values
//   replace it:
//     write blink 1023 = 10 (init, replaced by the file)
// During playback the parameter writes are counted instead, per document:
// the timeline draws them. Only the lines are held, never the effects, and
// a run of keys only until it ends.
#ifndef KESTROVE_HOSTSIM_CLI_EFFECT_LINES_H
#define KESTROVE_HOSTSIM_CLI_EFFECT_LINES_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hostsim/cli/script_output.h"
#include "hostsim/host_observation.h"

namespace kestrove_cli {

class EffectLines {
 public:
  // width: the longest a line of keys may be; a single key longer than it
  // still gets a line.
  explicit EffectLines(size_t width = kDefaultWidth) : width_(width) {}
  // Beside an action echoed in a file: 100 columns less the action's.
  static constexpr size_t kDefaultWidth = 62;

  void Add(const hostsim::Effect& effect, EffectOrigin origin);
  // The lines of the effects added since the last call, the playback counts
  // first; document is the script's current one.
  std::vector<std::string> Take(std::string_view document);

 private:
  // Keys of one track in a row, with the track change they came with.
  struct KeyRun {
    std::string object;
    int32_t id = 0;
    std::string document;  // the first key's, or the inserted track's
    int32_t frame_rate = 0;
    std::vector<hostsim::KeyChange> keys;
    // The track was inserted first: the keys are its own.
    std::optional<hostsim::TrackChange> inserted;
    // The keys came before their track was removed: a bake builds a new
    // track whole, then swaps it for the old one.
    std::optional<hostsim::TrackChange> removed;
  };

  // The one text form of each kind of effect; origin_ says whether writes are counted or init writes.
  void Show(const hostsim::ConsoleLine& line);
  void Show(const hostsim::ParameterWrite& write);
  void Show(const hostsim::DirtyMark& mark);
  void Show(const hostsim::Critical& critical);
  void Show(const hostsim::HostMessage& message);
  void Show(const hostsim::TrackChange& change);
  void Show(const hostsim::KeyChange& change);
  void Show(const hostsim::Registration& registration);
  void Show(const hostsim::AllocationFailure& failure);
  void Show(const hostsim::FaultInjected& fault);
  void Show(const hostsim::ResourceFreed& freed);
  void Show(const hostsim::Breach& breach);

  // Adds effect to the run, or ends the run; true when the run took it.
  bool Extend(const hostsim::Effect& effect);
  void EndRun();
  void AddLine(std::string text, const std::string& effect_document = {}, std::vector<std::string> keys = {});
  void CountWrite(const std::string& document);

  EffectOrigin origin_ = EffectOrigin::kAction;
  std::optional<KeyRun> run_;
  // An effect's text, the document of its effect, and a run's keys to list after it.
  struct PendingLine {
    std::string text;
    std::string document;
    std::vector<std::string> keys;
  };
  size_t width_;
  std::vector<PendingLine> lines_;
  std::vector<std::pair<std::string, size_t>> writes_;
};

}  // namespace kestrove_cli

#endif
