/*
 * Draws the timelines of a run as one SVG document, a block below another, under a shared title
 * and legend. A first pass over the timelines settles the column positions, the picture's width
 * and which legend entries are needed. The second appends elements to a body string while a y
 * position moves down the page, and the header with the final height is put before the body at the
 * end. Text is sized by estimate, as no font is at hand, and strings from the run are escaped on
 * their way in.
 */
#include "hostsim/cli/timeline_svg.h"

#include <algorithm>
#include <cstdio>

#include "hostsim/host_scene.h"

namespace kestrove_cli {

namespace {

constexpr const char* kFont = "DejaVu Sans, Verdana, Arial, Helvetica, sans-serif";
constexpr double kMargin = 20;
constexpr double kTitleSize = 17;
constexpr double kBlockTitleSize = 14;
constexpr double kLabelSize = 13;
constexpr double kSmallSize = 11;
constexpr double kRowHeight = 20;
constexpr double kCellHeight = 14;
// Short playbacks use this cell width; it shrinks only once the frames would pass
// kMaxDrawingWidth.
constexpr double kMaxCellWidth = 14;
// The frames of a long playback are drawn narrower to fit this width.
constexpr double kMaxDrawingWidth = 720;
// Bounds the caption's length, which also counts towards the picture's width.
constexpr size_t kListedSwitches = 20;
constexpr double kBlockGap = 18;
constexpr const char* kSlicesLabel = "slices";

// Light on dark, light, and a mid-tone hatch: apart in grey as in colour.
constexpr const char* kShownFill = "#1e4f91";
constexpr const char* kHiddenFill = "#f3f4f6";
constexpr const char* kHiddenStroke = "#7b8794";
// Refers to the pattern by its id, so the name here and the one in Definitions must stay the same.
constexpr const char* kDefaultFill = "url(#default-hatch)";
constexpr const char* kDefaultStroke = "#a06e00";
constexpr const char* kOtherFill = "#d62828";
constexpr const char* kSwitchFill = "#b3261e";
constexpr const char* kTextColour = "#1a1a1a";
constexpr const char* kQuietColour = "#555b63";
constexpr const char* kSliceColour = "#2b7a3d";

// A text estimate by letter shape, wide enough for the sans-serif fonts
// browsers fall back on; labels are laid out by it, so it errs wide.
double TextWidth(std::string_view text, double size, bool bold = false) {
  // Widths add up in units of the font size. "Mat" at size 10 gives 0.92 + 0.62 + 0.36 = 1.90, so
  // 19.
  double ems = 0;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80) continue;  // the rest of a UTF-8 sequence
    if (std::string_view(" .,:;'|!()[]ijlIft").find(c) != std::string_view::npos) {
      ems += 0.36;
    } else if (std::string_view("mwMW").find(c) != std::string_view::npos) {
      ems += 0.92;
    } else if ((c >= 'A' && c <= 'Z') || byte >= 0x80) {
      // A character beyond ASCII is counted once, at its lead byte, and as wide as a capital.
      ems += 0.72;
    } else {
      ems += 0.62;
    }
  }
  return ems * size * (bold ? 1.08 : 1.0);
}

// Two decimals at most, with trailing zeros dropped: 12.50 becomes "12.5" and 20.00 becomes "20".
// Trimming stops at the point, so the zeros of a whole number survive, and a tiny negative value
// that rounds to "-0.00" ends as "0".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string number = text;
  while (number.back() == '0') number.pop_back();
  if (number.back() == '.') number.pop_back();
  return number == "-0" ? "0" : number;
}

// The length of the UTF-8 sequence at text[at] that XML allows, 0 if none.
size_t XmlCharacterLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t offset) { return static_cast<unsigned char>(text[at + offset]); };
  const unsigned char lead = byte(0);
  // Every control character below 0x20 counts as not allowed, tabs and line breaks included, so
  // Escaped replaces them too.
  if (lead < 0x80) return lead >= 0x20 ? 1 : 0;
  size_t length = 0;
  uint32_t code = 0;
  // Lead bytes 0xC0 and 0xC1 are left out, as they could only begin an overlong form of an ASCII
  // character.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop, which reads the following bytes without testing the end of the
  // text.
  if (at + length > text.size()) return 0;
  for (size_t offset = 1; offset < length; ++offset) {
    if ((byte(offset) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(offset) & 0x3F);
  }
  // Indexed by sequence length: the smallest code point that needs that many bytes. The bytes E0
  // 80 80 decode to 0, below 0x800, and are refused as overlong.
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF) return 0;
  // Surrogates are no characters of their own, and XML leaves out 0xFFFE and 0xFFFF as well.
  if ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF) return 0;
  return length;
}

// Text as XML character data and attribute values take it.
std::string Escaped(std::string_view text) {
  std::string escaped;
  for (size_t at = 0; at < text.size();) {
    const size_t length = XmlCharacterLength(text, at);
    // A bad byte becomes one replacement character and only that byte is skipped, so reading picks
    // up again at the next valid sequence.
    if (length == 0) {
      escaped += "\uFFFD";
      ++at;
      continue;
    }
    // Looking at the first byte is enough: the five marks are ASCII, and the lead byte of a longer
    // sequence never equals one.
    switch (text[at]) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped.append(text.substr(at, length));
    }
    at += length;
  }
  return escaped;
}

struct CellStyle {
  const char* fill;
  const char* stroke;  // null: none
};

// A mode other than the three known ones gets a colour of its own and is not passed off as one of
// them.
CellStyle StyleOf(int32_t mode) {
  switch (mode) {
    case HOST_SHOW_ON:
      return {kShownFill, nullptr};
    case HOST_SHOW_OFF:
      return {kHiddenFill, kHiddenStroke};
    case HOST_SHOW_DEFAULT:
      return {kDefaultFill, kDefaultStroke};
    default:
      return {kOtherFill, nullptr};
  }
}

// Has to name the same modes as StyleOf: a mode missing from one of them would be drawn in a
// colour the legend does not explain, or the reverse.
bool IsKnownMode(int32_t mode) {
  return mode == HOST_SHOW_ON || mode == HOST_SHOW_OFF || mode == HOST_SHOW_DEFAULT;
}

std::string FrameText(int64_t frame) {
  return hostsim::IntegerText(frame);
}

// "switches at frames 10, 20 and 30", the first few when there are many.
std::string SwitchCaption(const Timeline& timeline, const std::vector<int32_t>& switches) {
  if (switches.empty()) {
    return "no switch in frames " + FrameText(timeline.first_frame) + " to " +
           FrameText(static_cast<int64_t>(timeline.first_frame) + timeline.frame_count - 1);
  }
  if (switches.size() == 1) return "a switch at frame " + FrameText(switches[0]);
  std::string caption = "switches at frames ";
  // With 25 switches the first 20 are named and the caption ends in " and 5 more".
  const size_t listed = std::min(switches.size(), kListedSwitches);
  for (size_t index = 0; index < listed; ++index) {
    // The "and" goes before the last switch only when the whole list is shown; a shortened list
    // keeps its commas and gets its "and" from the remainder below.
    if (index > 0) caption += index + 1 == switches.size() ? " and " : ", ";
    caption += FrameText(switches[index]);
  }
  if (listed < switches.size())
    caption += " and " + FrameText(static_cast<int64_t>(switches.size() - listed)) + " more";
  return caption;
}

// Lays out and draws one picture. The constructor measures, so the column positions and legend
// flags are set before Draw starts. Draw appends to body_ without clearing it, so an object is
// good for one call. The timelines are only viewed, and must outlive the object.
class SvgPicture {
 public:
  SvgPicture(std::string_view title, std::span<const TitledTimeline> timelines)
      : title_(title), timelines_(timelines) {
    Measure();
  }

  std::string Draw() {
    // The y position is passed on by pointer, and each part moves it past what it drew.
    double y = kMargin;
    DrawTitleAndLegend(&y);
    for (const TitledTimeline& titled : timelines_) DrawBlock(titled, &y);
    if (timelines_.empty()) {
      Text(kMargin, y + kLabelSize, kLabelSize, "no playback in this run", kQuietColour);
      y += kRowHeight;
    }
    // The last block's gap is the bottom margin's.
    const double height = y + kMargin - (timelines_.empty() ? 0 : kBlockGap);
    // The header can be written only now, as the height is known once every block is drawn. The
    // background rectangle comes before the body, since SVG paints later elements over earlier
    // ones.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           Number(width_) + "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " + Number(width_) + " " +
           Number(height) + "\" font-family=\"" + kFont + "\">\n" + "<title>" + Escaped(PictureTitle()) +
           "</title>\n" + Definitions() + "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n" +
           body_ + "</svg>\n";
  }

 private:
  std::string PictureTitle() const { return "Kestrove timeline: " + title_; }

  // 41 frames get the full 14, as 720 / 41 is above it; 100 frames get 7.2. The lower bound of 1
  // avoids a division by zero for an empty timeline.
  static double CellWidth(const Timeline& timeline) {
    return std::min(kMaxCellWidth, kMaxDrawingWidth / std::max(1, timeline.frame_count));
  }

  // Finds the widest label of each column over all timelines, so that the cells of every block
  // start at the same x, and widens the picture until title, legend, block titles and captions
  // fit.
  void Measure() {
    double widest_drawing = 0;
    for (const TitledTimeline& titled : timelines_) {
      widest_drawing =
          std::max(widest_drawing, std::max(0, titled.timeline.frame_count) * CellWidth(titled.timeline));
      for (const TimelineRow& row : titled.timeline.rows) {
        // Measured in bold because DrawRow draws the object's name in bold.
        object_width_ = std::max(object_width_, TextWidth(row.object, kLabelSize, /*bold=*/true));
        parameter_width_ = std::max(parameter_width_, TextWidth(row.parameter, kLabelSize));
        // One unknown mode anywhere is enough to add its entry to the legend.
        for (const ModeRun& run : row.runs) other_modes_ = other_modes_ || !IsKnownMode(run.mode);
      }
      slices_ = slices_ || !titled.timeline.slice_starts.empty();
    }
    if (slices_) parameter_width_ = std::max(parameter_width_, TextWidth(kSlicesLabel, kLabelSize));
    // Margin, object names, a gap of 12, parameter names and a gap of 14. The drawing code uses
    // the same 12 to place the parameter column.
    cells_x_ = kMargin + object_width_ + 12 + parameter_width_ + 14;
    width_ = cells_x_ + widest_drawing + kMargin;
    width_ = std::max(width_, 2 * kMargin + TextWidth(PictureTitle(), kTitleSize, /*bold=*/true));
    width_ = std::max(width_, 2 * kMargin + LegendWidth());
    // A second pass, because captions start at cells_x_, which is known only after every row was
    // measured.
    for (const TitledTimeline& titled : timelines_) {
      width_ = std::max(width_, 2 * kMargin + TextWidth(titled.title, kBlockTitleSize, /*bold=*/true));
      width_ = std::max(
          width_, cells_x_ + kMargin +
                      TextWidth(SwitchCaption(titled.timeline, SwitchFrames(titled.timeline)), kSmallSize));
    }
  }

  static std::string Definitions() {
    return std::string("<defs>\n") +
           "<pattern id=\"default-hatch\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
           "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#fdf1d2\"/>"
           "<rect width=\"2.5\" height=\"6\" fill=\"#c98a00\"/></pattern>\n"
           "</defs>\n";
  }

  // y is the text's baseline, so callers add about the font size to the top of their line. The
  // text is escaped but extra goes in as it is, and must be complete attributes.
  void Text(double x, double y, double size, std::string_view text, const char* colour,
            std::string_view extra = "") {
    body_ += "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" font-size=\"" + Number(size) +
             "\" fill=\"" + colour + "\"" + (extra.empty() ? "" : " ") + std::string(extra) + ">" +
             Escaped(text) + "</text>\n";
  }

  void Rect(double x, double y, double width, double height, const CellStyle& style) {
    // A stroke sits inside the rectangle, so runs side by side do not overlap.
    const double inset = style.stroke != nullptr ? 0.5 : 0;
    // A run narrower than its stroke would get a negative width, which SVG does not allow; it is
    // held at 0.
    body_ +=
        "<rect x=\"" + Number(x + inset) + "\" y=\"" + Number(y + inset) + "\" width=\"" +
        Number(std::max(0.0, width - 2 * inset)) + "\" height=\"" + Number(height - 2 * inset) +
        "\" fill=\"" + style.fill + "\"" +
        (style.stroke != nullptr ? std::string(" stroke=\"") + style.stroke + "\" stroke-width=\"1\"" : "") +
        "/>\n";
  }

  // Points downwards and is 10 high. The nested title element is what browsers show as a tooltip.
  void Triangle(double centre_x, double top, double half_width, std::string_view tooltip) {
    body_ += "<path d=\"M" + Number(centre_x - half_width) + " " + Number(top) + "H" +
             Number(centre_x + half_width) + "L" + Number(centre_x) + " " + Number(top + 10) + "Z\" fill=\"" +
             kSwitchFill + "\"><title>" + Escaped(tooltip) + "</title></path>\n";
  }

  // A render's slice starts at the left edge of its first frame's cell.
  void SliceMark(double x, double top, double height, std::string_view tooltip) {
    body_ += "<line x1=\"" + Number(x) + "\" y1=\"" + Number(top) + "\" x2=\"" + Number(x) + "\" y2=\"" +
             Number(top + height) + "\" stroke=\"" + kSliceColour + "\" stroke-width=\"2\"><title>" +
             Escaped(tooltip) + "</title></line>\n";
  }

  void Line(double x1, double y1, double x2, double y2, const char* colour) {
    body_ += "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) + "\" y2=\"" +
             Number(y2) + "\" stroke=\"" + colour + "\" stroke-width=\"1\"/>\n";
  }

  enum class Swatch { kCell, kSwitch, kSlice };

  // The style matters for kCell alone; the other two swatches are drawn by functions that bring
  // their own colour.
  struct LegendItem {
    CellStyle style;
    Swatch swatch;
    const char* label;
  };

  // Depends on the flags that Measure collects, so it must not be called before its first loop is
  // done. The extra entries appear only when the picture has something they explain.
  std::vector<LegendItem> LegendItems() const {
    std::vector<LegendItem> items = {{StyleOf(HOST_SHOW_ON), Swatch::kCell, "shown"},
                                     {StyleOf(HOST_SHOW_OFF), Swatch::kCell, "hidden"},
                                     {StyleOf(HOST_SHOW_DEFAULT), Swatch::kCell, "default (the host's own)"}};
    if (other_modes_) items.push_back({{kOtherFill, nullptr}, Swatch::kCell, "another value"});
    items.push_back({{kSwitchFill, nullptr}, Swatch::kSwitch, "switch: a mode changes at this frame"});
    if (slices_) items.push_back({{kSliceColour, nullptr}, Swatch::kSlice, "a slice's first frame"});
    return items;
  }

  static constexpr double kSwatch = 14;
  static constexpr double kLegendGap = 22;

  // Adds up the same steps by which DrawTitleAndLegend moves x. A change to the spacing there has
  // to be made here too, or the legend may run out of the picture.
  double LegendWidth() const {
    double width = 0;
    for (const LegendItem& item : LegendItems())
      width += kSwatch + 6 + TextWidth(item.label, kLabelSize) + kLegendGap;
    return width;
  }

  void DrawTitleAndLegend(double* y) {
    Text(kMargin, *y + kTitleSize, kTitleSize, PictureTitle(), kTextColour, "font-weight=\"bold\"");
    *y += kTitleSize + 12;
    double x = kMargin;
    for (const LegendItem& item : LegendItems()) {
      if (item.swatch == Swatch::kSwitch) {
        Triangle(x + kSwatch / 2, *y + 2, 5, "switch");
      } else if (item.swatch == Swatch::kSlice) {
        SliceMark(x + kSwatch / 2, *y, kSwatch, "slice");
      } else {
        Rect(x, *y, kSwatch, kSwatch, item.style);
      }
      Text(x + kSwatch + 6, *y + 11.5, kLabelSize, item.label, kTextColour);
      x += kSwatch + 6 + TextWidth(item.label, kLabelSize) + kLegendGap;
    }
    *y += kSwatch + 18;
  }

  // The left edge of a column in the block being drawn, as it uses cell_width_, which DrawBlock
  // sets. Passing the frame count gives the right edge of the last cell.
  double CellX(int32_t column) const { return cells_x_ + column * cell_width_; }

  // Every step-th frame is numbered, step chosen so that numbers never touch.
  int32_t RulerStep(const Timeline& timeline) const {
    // In 64 bits, as the last frame can lie beyond what the 32-bit start plus count would hold.
    const int64_t last = static_cast<int64_t>(timeline.first_frame) + timeline.frame_count - 1;
    const double widest = std::max(TextWidth(FrameText(timeline.first_frame), kSmallSize),
                                   TextWidth(FrameText(last), kSmallSize));
    const double least = std::max(48.0, widest + 14);
    int64_t step = 1;
    // Tries 1, 2, 5, 10, 20, 50 and so on until a step is wide enough. With cells of 14 and a
    // least distance of 48, 1 and 2 give 14 and 28, and 5 gives 70, so every fifth frame is
    // numbered.
    for (int64_t scale = 1;; scale *= 10) {
      for (const int64_t factor : {1, 2, 5}) {
        step = scale * factor;
        // The upper bound ends the search however narrow the cells are, and keeps the step within
        // 32 bits.
        if (static_cast<double>(step) * cell_width_ >= least || step >= 1000000000)
          return static_cast<int32_t>(step);
      }
    }
  }

  void DrawRuler(const Timeline& timeline, double* y) {
    const int32_t step = RulerStep(timeline);
    // A step of 10 gets small ticks every 2 frames and a step of 2 every frame. A step of 1 gives
    // 0, which means no small ticks and must not reach the remainder below.
    const int32_t minor = step % 5 == 0 ? step / 5 : step / 2;
    const bool minor_ticks = minor > 0 && minor * cell_width_ >= 3;
    const double axis = *y + kSmallSize + 10;
    const auto multiple = [](int64_t frame, int64_t of) { return ((frame % of) + of) % of == 0; };
    // The right end of the last number written; it starts left of every position, so the first
    // number is not held back.
    double last_label_end = -1;
    for (int32_t column = 0; column < timeline.frame_count; ++column) {
      const int64_t frame = static_cast<int64_t>(timeline.first_frame) + column;
      const double centre = CellX(column) + cell_width_ / 2;
      const bool major = multiple(frame, step);
      if (major) {
        Line(centre, axis - 6, centre, axis, kTextColour);
      } else if (minor_ticks && multiple(frame, minor)) {
        Line(centre, axis - 3, centre, axis, kQuietColour);
      }
      const bool first = column == 0;
      const bool last = column + 1 == timeline.frame_count;
      if (!major && !first && !last) continue;
      const std::string number = FrameText(frame);
      const double half = TextWidth(number, kSmallSize) / 2;
      // The first and the last frame are numbered too where that leaves the
      // numbers beside them room.
      if (!major && first) {
        // The next multiple of step after the first frame. Adding step before the second remainder
        // makes it right for negative frames: from -3 with step 5 it is 0, from 3 it is 5.
        const int64_t next = frame + (step - ((frame % step) + step) % step);
        // The first frame gives way when its number would crowd the next round one, which would
        // otherwise be dropped by the test below.
        if (static_cast<double>(next - frame) * cell_width_ < 2 * half + 10) continue;
      }
      // A round number needs 4 units of space after the one before; the last frame, an extra,
      // needs 16.
      if (centre - half < last_label_end + (major ? 4 : 16)) continue;
      Text(centre, *y + kSmallSize, kSmallSize, number, kQuietColour, "text-anchor=\"middle\"");
      last_label_end = centre + half;
    }
    Line(CellX(0), axis, CellX(timeline.frame_count), axis, kQuietColour);
    *y = axis + 3;
  }

  void DrawSwitches(const Timeline& timeline, const std::vector<int32_t>& switches, double* y) {
    // Wide cells do not blow the marker up and narrow ones do not make it vanish: half a cell of
    // 14 is 7, cut to 5.
    const double half_width = std::clamp(cell_width_ / 2, 3.0, 5.0);
    for (const int32_t frame : switches) {
      // SwitchFrames gives frame numbers, while CellX takes columns counted from the timeline's
      // first frame.
      const int32_t column = frame - timeline.first_frame;
      Triangle(CellX(column) + cell_width_ / 2, *y + 1, half_width, "switch at frame " + FrameText(frame));
    }
    *y += 14;
  }

  // As the text timeline has them: a row under the switches marking where
  // each slice of a farm render begins.
  void DrawSlices(const Timeline& timeline, double* y) {
    // Leaves y alone, so a playback without slices gets no empty row.
    if (timeline.slice_starts.empty()) return;
    Text(kMargin + object_width_ + 12, *y + 11, kSmallSize, kSlicesLabel, kQuietColour);
    for (size_t index = 0; index < timeline.slice_starts.size(); ++index) {
      const int64_t start = timeline.slice_starts[index];
      // A slice ends just before the next one starts, and the last ends with the timeline: starts
      // 0, 10 and 20 in 30 frames give 0 to 9, 10 to 19 and 20 to 29.
      const int64_t end = index + 1 < timeline.slice_starts.size()
                              ? static_cast<int64_t>(timeline.slice_starts[index + 1]) - 1
                              : static_cast<int64_t>(timeline.first_frame) + timeline.frame_count - 1;
      const int64_t column = start - timeline.first_frame;
      // A start outside the drawn range has no cell to stand at and is passed over.
      if (column < 0 || column >= timeline.frame_count) continue;
      SliceMark(CellX(static_cast<int32_t>(column)), *y, 14,
                "slice of frames " + FrameText(start) + " to " + FrameText(end));
    }
    *y += 16;
  }

  void DrawRow(const TimelineRow& row, int32_t frame_count, bool first_of_object, double y) {
    if (first_of_object) Text(kMargin, y + 14.5, kLabelSize, row.object, kTextColour, "font-weight=\"bold\"");
    Text(kMargin + object_width_ + 12, y + 14.5, kLabelSize, row.parameter, kQuietColour);
    // One rectangle per run and not per frame, which keeps the picture small for a long playback.
    ForEachRunIn(row, frame_count, 0, frame_count, [&](int32_t begin, int32_t end, int32_t mode) {
      Rect(CellX(begin), y + (kRowHeight - kCellHeight) / 2, static_cast<double>(end - begin) * cell_width_,
           kCellHeight, StyleOf(mode));
    });
  }

  // Draws one playback from top to bottom: title, ruler, switches, slices, rows and caption. Each
  // step starts at the y the one before left behind.
  void DrawBlock(const TitledTimeline& titled, double* y) {
    const Timeline& timeline = titled.timeline;
    Text(kMargin, *y + kBlockTitleSize, kBlockTitleSize, titled.title, kTextColour, "font-weight=\"bold\"");
    *y += kBlockTitleSize + 8;
    // Returns before the ruler and the caption, which need at least one frame to make sense.
    if (timeline.rows.empty() || timeline.frame_count <= 0) {
      Text(kMargin, *y + kLabelSize, kLabelSize, "no object to draw", kQuietColour);
      *y += kRowHeight + kBlockGap;
      return;
    }
    // Must be set before anything below is drawn, since every x position in the block is computed
    // from it.
    cell_width_ = CellWidth(timeline);
    const std::vector<int32_t> switches = SwitchFrames(timeline);
    DrawRuler(timeline, y);
    DrawSwitches(timeline, switches, y);
    DrawSlices(timeline, y);
    for (size_t index = 0; index < timeline.rows.size(); ++index) {
      // Rows of one object follow each other, so its name is written on the first of them, with a
      // thin line above to part it from the object before.
      const bool first_of_object =
          index == 0 || timeline.rows[index - 1].object != timeline.rows[index].object;
      if (first_of_object && index > 0) Line(kMargin, *y, CellX(timeline.frame_count), *y, "#d5d9de");
      DrawRow(timeline.rows[index], timeline.frame_count, first_of_object, *y);
      *y += kRowHeight;
    }
    Text(cells_x_, *y + 15, kSmallSize, SwitchCaption(timeline, switches), kQuietColour);
    *y += 22 + kBlockGap;
  }

  std::string title_;
  std::span<const TitledTimeline> timelines_;
  double object_width_ = 0;
  double parameter_width_ = 0;
  double cell_width_ = kMaxCellWidth;  // of the block being drawn
  double cells_x_ = 0;
  double width_ = 0;
  // Both flags are set by Measure and decide which optional entries the legend shows.
  bool other_modes_ = false;
  bool slices_ = false;
  // The elements drawn so far, without header or background; Draw wraps them at the end.
  std::string body_;
};

}  // namespace

// The picture object lives only for this call, so viewing the caller's timelines without copying
// them is enough.
std::string TimelineSvg(std::string_view title, std::span<const TitledTimeline> timelines) {
  return SvgPicture(title, timelines).Draw();
}

}  // namespace kestrove_cli
