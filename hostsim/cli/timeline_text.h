// The timeline drawn as text: a frame ruler, a row marking the frames where
// a mode switches (and, for a render in slices, a row marking the first
// frame of each slice), one row per object and parameter with one column per
// frame, and a legend. A timeline wider than the lines may be is cut into
// bands of whole tens of frames, one under the other, each with its own
// ruler and switch marks.
//
//                0----+----10---+----20
//   switches               v         v
//   Cube editor  ##########..........#
//   legend: # shown  . hidden  ~ default  v switch
#ifndef KESTROVE_HOSTSIM_CLI_TIMELINE_TEXT_H
#define KESTROVE_HOSTSIM_CLI_TIMELINE_TEXT_H

#include <cstddef>
#include <functional>
#include <string>

#include "hostsim/cli/timeline.h"

namespace kestrove_cli {

enum class TimelineGlyphs {
  kAscii,    // for files and pipes: the output stays plain and comparable
  kUnicode,  // for a terminal: solid, dotted and shaded cells
  kColour,   // the same in colour, for a terminal that shows it
};

// columns: the longest a line may be. Names so long that fewer than ten
// frames would fit beside them get ten frames a band all the same. Each line
// goes to line as it is made: a long play's text is not held whole.
void TimelineText(const Timeline& timeline, TimelineGlyphs glyphs, size_t columns,
                  const std::function<void(const std::string&)>& line);

}  // namespace kestrove_cli

#endif
