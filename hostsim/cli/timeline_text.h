// The timeline drawn as text: a frame ruler, a row marking the frames where
// a mode switches, one row per object and parameter with one column per
// frame, and a legend.
//
//                0----+----10---+----20
//   switches               v         v
//   Cube editor  ##########..........#
//   legend: # shown  . hidden  ~ default  v switch
#ifndef KESTROVE_HOSTSIM_CLI_TIMELINE_TEXT_H
#define KESTROVE_HOSTSIM_CLI_TIMELINE_TEXT_H

#include <string>
#include <vector>

#include "hostsim/cli/timeline.h"

namespace kestrove_cli {

enum class TimelineGlyphs {
  kAscii,    // for files and pipes: the output stays plain and comparable
  kUnicode,  // for a terminal: solid, dotted and shaded cells
  kColour,   // the same in colour, for a terminal that shows it
};

std::vector<std::string> TimelineText(const Timeline& timeline, TimelineGlyphs glyphs);

}  // namespace kestrove_cli

#endif
