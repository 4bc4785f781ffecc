// The effects of one action as lines for people. Each effect is its text
// form, except that the keys a track receives in a row are one line: the key
// added at a time and the value then set at that time read "TIME = VALUE".
//   track Cube 901 inserted: 0/1 = 0, 2/5 = 1
// During playback the parameter writes are counted instead: the timeline draws them.
#ifndef KESTROVE_HOSTSIM_CLI_EFFECT_LINES_H
#define KESTROVE_HOSTSIM_CLI_EFFECT_LINES_H

#include <span>
#include <string>
#include <vector>

#include "hostsim/oracle/effects.h"

namespace kestrove_cli {

std::vector<std::string> EffectLines(std::span<const hostsim::Effect> effects, bool playback);

}  // namespace kestrove_cli

#endif
