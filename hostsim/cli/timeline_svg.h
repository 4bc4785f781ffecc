// The timelines of a run as one SVG picture: a title and a legend, then one
// block per playback (or render) in the order they ran, titled with the
// action that played it. A block holds the frame ruler, a triangle over each
// frame where a mode switches, and per object its editor and render rows.
// Shown, hidden and default differ in lightness and pattern as well as in
// colour, so the picture also reads printed in grey. The file is
// self-contained: no fonts, images or style sheets from elsewhere.
#ifndef KESTROVE_HOSTSIM_CLI_TIMELINE_SVG_H
#define KESTROVE_HOSTSIM_CLI_TIMELINE_SVG_H

#include <span>
#include <string>
#include <string_view>

#include "hostsim/cli/timeline.h"

namespace kestrove_cli {

// title: what the picture is of (the script's file name). Any text may hold any
// bytes: it is escaped, and bytes that are not UTF-8 become U+FFFD.
std::string TimelineSvg(std::string_view title, std::span<const TitledTimeline> timelines);

}  // namespace kestrove_cli

#endif
