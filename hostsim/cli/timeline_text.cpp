#include "hostsim/cli/timeline_text.h"

#include <algorithm>

#include "hostsim/datum.h"

namespace kestrove_cli {

namespace {

struct Glyphs {
  const char* shown;
  const char* hidden;
  const char* host_default;
  const char* other;
};

Glyphs GlyphsOf(TimelineGlyphs kind) {
  if (kind == TimelineGlyphs::kUnicode) return {"\u2588", "\u00b7", "\u2591", "?"};
  return {"#", ".", "~", "?"};
}

const char* Cell(const Glyphs& glyphs, int32_t mode) {
  switch (mode) {
    case HOST_SHOW_ON:
      return glyphs.shown;
    case HOST_SHOW_OFF:
      return glyphs.hidden;
    case HOST_SHOW_DEFAULT:
      return glyphs.host_default;
    default:
      return glyphs.other;
  }
}

bool IsTen(int64_t frame) {
  return frame % 10 == 0;
}

// The ruler: '+' every fifth frame, and over it the frame numbers, each
// starting in its frame's column: every tenth frame, and the first one when
// its number does not run into the next.
std::string Ruler(const Timeline& timeline) {
  std::string line;
  for (int32_t column = 0; column < timeline.frame_count; ++column) {
    const int64_t frame = static_cast<int64_t>(timeline.first_frame) + column;
    line += frame % 5 == 0 ? '+' : '-';
  }
  for (int32_t column = 0; column < timeline.frame_count; ++column) {
    const int64_t frame = static_cast<int64_t>(timeline.first_frame) + column;
    const std::string number = hostsim::IntegerText(frame);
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

std::vector<std::string> TimelineText(const Timeline& timeline, TimelineGlyphs kind) {
  const Glyphs glyphs = GlyphsOf(kind);
  size_t label_width = 0;
  for (const TimelineRow& row : timeline.rows)
    label_width = std::max(label_width, row.object.size() + 1 + row.parameter.size());
  const std::string margin(label_width + 2, ' ');
  std::vector<std::string> lines;
  lines.push_back(margin + Ruler(timeline));
  for (const TimelineRow& row : timeline.rows) {
    std::string line = Padded(row.object + " " + row.parameter, label_width + 2);
    for (const int32_t mode : row.modes) line += Cell(glyphs, mode);
    lines.push_back(std::move(line));
  }
  lines.push_back(std::string("legend: ") + glyphs.shown + " shown  " + glyphs.hidden + " hidden  " +
                  glyphs.host_default + " default");
  return lines;
}

}  // namespace kestrove_cli
