#include "hostsim/cli/timeline_text.h"

#include <algorithm>

#include "hostsim/cli/printable_text.h"
#include "hostsim/host_scene.h"

namespace kestrove_cli {

namespace {

struct Glyphs {
  const char* shown;
  const char* hidden;
  const char* host_default;
  const char* other;
  const char* switch_mark;
};

// Colours for the cells and marks, and what ends them; empty without colour.
struct Colours {
  const char* shown = "";
  const char* hidden = "";
  const char* host_default = "";
  const char* other = "";
  const char* switch_mark = "";
  const char* reset = "";
};

Glyphs GlyphsOf(TimelineGlyphs kind) {
  if (kind == TimelineGlyphs::kAscii) return {"#", ".", "~", "?", "v"};
  return {"\u2588", "\u00b7", "\u2591", "?", "\u25bc"};
}

Colours ColoursOf(TimelineGlyphs kind) {
  if (kind != TimelineGlyphs::kColour) return {};
  return {"\x1b[32m", "\x1b[90m", "\x1b[33m", "\x1b[31m", "\x1b[1;36m", "\x1b[0m"};
}

struct Style {
  const char* glyph;
  const char* colour;
};

Style StyleOf(const Glyphs& glyphs, const Colours& colours, int32_t mode) {
  switch (mode) {
    case HOST_SHOW_ON:
      return {glyphs.shown, colours.shown};
    case HOST_SHOW_OFF:
      return {glyphs.hidden, colours.hidden};
    case HOST_SHOW_DEFAULT:
      return {glyphs.host_default, colours.host_default};
    default:
      return {glyphs.other, colours.other};
  }
}

std::string Coloured(const char* colour, const std::string& text, const Colours& colours) {
  if (*colour == '\0') return text;
  return colour + text + colours.reset;
}

// The columns [first, first + count) of the timeline: one band of its rows.
struct Band {
  int32_t first = 0;
  int32_t count = 0;
};

// The cells of a row in the band, a run of equal modes in one colour.
std::string Cells(const TimelineRow& row, int32_t frame_count, Band band, const Glyphs& glyphs,
                  const Colours& colours) {
  std::string line;
  ForEachRunIn(row, frame_count, band.first, band.count, [&](int32_t begin, int32_t end, int32_t mode) {
    const Style style = StyleOf(glyphs, colours, mode);
    std::string run;
    for (int32_t column = begin; column < end; ++column) run += style.glyph;
    line += Coloured(style.colour, run, colours);
  });
  return line;
}

// A mark under the ruler at each frame of the band where a mode switches.
std::string SwitchMarks(const Timeline& timeline, const std::vector<int32_t>& switches, Band band,
                        const Glyphs& glyphs, const Colours& colours) {
  std::string line;
  int32_t column = band.first;
  for (const int32_t frame : switches) {
    const int32_t at = frame - timeline.first_frame;
    if (at < band.first || at >= band.first + band.count) continue;
    line += std::string(static_cast<size_t>(at - column), ' ');
    line += Coloured(colours.switch_mark, glyphs.switch_mark, colours);
    column = at + 1;
  }
  return line;
}

// A mark under the ruler at the first frame of each slice in the band.
std::string SliceMarks(const Timeline& timeline, Band band) {
  std::string line;
  for (const int32_t frame : timeline.slice_starts) {
    const int64_t at = static_cast<int64_t>(frame) - timeline.first_frame;
    if (at < band.first || at >= band.first + band.count) continue;
    line.resize(static_cast<size_t>(at - band.first), ' ');
    line += '|';
  }
  return line;
}

bool IsTen(int64_t frame) {
  return frame % 10 == 0;
}

// The band's ruler: '+' every fifth frame, and over it the frame numbers,
// each starting in its frame's column: every tenth frame, and the first one
// when its number does not run into the next. A number that would run past
// width is left out.
std::string Ruler(const Timeline& timeline, Band band, size_t width) {
  std::string line;
  for (int32_t column = 0; column < band.count; ++column) {
    const int64_t frame = static_cast<int64_t>(timeline.first_frame) + band.first + column;
    line += frame % 5 == 0 ? '+' : '-';
  }
  for (int32_t column = 0; column < band.count; ++column) {
    const int64_t frame = static_cast<int64_t>(timeline.first_frame) + band.first + column;
    const std::string number = hostsim::IntegerText(frame);
    if (static_cast<size_t>(column) + number.size() > width) continue;
    bool labelled = IsTen(frame);
    if (column == 0 && !labelled) {
      labelled = true;
      for (int32_t ahead = 1; ahead <= static_cast<int32_t>(number.size()); ++ahead) {
        if (IsTen(frame + ahead)) labelled = false;
      }
    }
    if (!labelled) continue;
    // A number that would touch the one before is left out.
    if (column > 0 && line[column - 1] != '-' && line[column - 1] != '+') continue;
    // The sign of a negative number would read as part of the ruler.
    if (frame < 0 && column > 0) line[column - 1] = ' ';
    for (size_t digit = 0; digit < number.size(); ++digit) {
      const size_t at = static_cast<size_t>(column) + digit;
      if (at < line.size()) {
        line[at] = number[digit];
      } else {
        line += number[digit];
      }
    }
  }
  return line;
}

std::string Padded(std::string text, size_t width) {
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

}  // namespace

// Fewest frames a band has, however long the names beside it.
constexpr size_t kFewestBandFrames = 10;

void TimelineText(const Timeline& timeline, TimelineGlyphs kind, size_t columns,
                  const std::function<void(const std::string&)>& line) {
  const Glyphs glyphs = GlyphsOf(kind);
  const Colours colours = ColoursOf(kind);
  const std::string switches_label = "switches";
  const std::string slices_label = "slices";
  size_t label_width = switches_label.size();
  for (const TimelineRow& row : timeline.rows)
    label_width = std::max(label_width, Printable(row.object).size() + 1 + row.parameter.size());
  const std::string margin(label_width + 2, ' ');
  // Bands of whole tens, so that every band's ruler starts on a numbered frame.
  const size_t room = std::max(kFewestBandFrames, columns > margin.size() ? columns - margin.size() : 0);
  const auto band_frames = static_cast<int32_t>(room / 10 * 10);
  const std::vector<int32_t> switches = SwitchFrames(timeline);
  for (int64_t first = 0; first == 0 || first < timeline.frame_count; first += band_frames) {
    const Band band{static_cast<int32_t>(first),
                    static_cast<int32_t>(std::min<int64_t>(band_frames, timeline.frame_count - first))};
    line(margin + Ruler(timeline, band, room));
    if (!timeline.slice_starts.empty())
      line(Padded(slices_label, label_width + 2) + SliceMarks(timeline, band));
    std::string marks =
        Padded(switches_label, label_width + 2) + SwitchMarks(timeline, switches, band, glyphs, colours);
    while (marks.back() == ' ') marks.pop_back();
    line(marks);
    for (const TimelineRow& row : timeline.rows)
      line(Padded(Printable(row.object) + " " + row.parameter, label_width + 2) +
           Cells(row, timeline.frame_count, band, glyphs, colours));
  }
  line("legend: " + Coloured(colours.shown, glyphs.shown, colours) + " shown  " +
       Coloured(colours.hidden, glyphs.hidden, colours) + " hidden  " +
       Coloured(colours.host_default, glyphs.host_default, colours) + " default  " +
       Coloured(colours.switch_mark, glyphs.switch_mark, colours) + " switch" +
       (timeline.slice_starts.empty() ? "" : "  | a slice's first frame"));
}

}  // namespace kestrove_cli
