// The effects of one action as lines for people. Each effect is its text
// form, except that:
// - a value of an object's editor (901) or render (902) parameter is named:
//     write Cube 901 = 1 (hidden) (set_parameter)
// - the keys a track receives in a row are one line, each key's time with its
//   frame, and the value then set at that time:
//     track Cube 901 inserted: 0/1 (frame 0) = 0 (shown), 2/5 (frame 10) = 1 (hidden)
// - an effect in another document than the script's current one says which:
//     dirty blink flags 64 in Scene (render)
// During playback the parameter writes are counted instead, per document:
// the timeline draws them.
#ifndef KESTROVE_HOSTSIM_CLI_EFFECT_LINES_H
#define KESTROVE_HOSTSIM_CLI_EFFECT_LINES_H

#include <span>
#include <string>
#include <vector>

#include "hostsim/cli/script_output.h"
#include "hostsim/oracle/effects.h"

namespace kestrove_cli {

std::vector<std::string> EffectLines(std::span<const hostsim::Effect> effects, const EffectContext& context);

}  // namespace kestrove_cli

#endif
