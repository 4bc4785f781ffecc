/*
 * Drives the plug-in library through a simulated host, from opening it to checking what is left
 * after shutdown. StartScene builds on StartPlugin, which builds on OpenAndLoad; each stage needs
 * the one before it, and the host exists only from OpenAndLoad on. The members document, cube and
 * tag are set by StartScene, and the button helpers fall back to that tag when given none. Most
 * observers read the host's effect log, while SavedFrames sends the tag through a write and a
 * fresh read.
 */
#include "tests/support/plugin_host.h"

#include <charconv>
#include <cstdlib>
#include <fstream>

#include "tests/support/frame_round_trip.h"

namespace kestrove_test {

std::filesystem::path PluginPath() {
  // The mutation check runs a built suite against a library with a planted fault.
  if (const char* chosen = std::getenv("KESTROVE_TEST_PLUGIN"); chosen != nullptr && *chosen != '\0')
    return chosen;
  return KESTROVE_PLUGIN_PATH;
}

// An unset or empty variable gives an empty hash. A named file that yields no word is a test
// failure, so a broken recording does not pass as none.
std::string RecordedCodeDirectoryHash() {
  const char* recorded = std::getenv("KESTROVE_TEST_PLUGIN_CDHASH");
  if (recorded == nullptr || *recorded == '\0') return {};
  std::ifstream file(recorded);
  std::string hash;
  file >> hash;
  if (hash.empty()) ADD_FAILURE() << "no cdhash in " << recorded;
  return hash;
}

namespace {

// The frame each drop-down label names ("Frame On - -10"); none for the one
// blank entry of an empty list.
std::vector<int64_t> FramesOfLabels(const std::vector<std::string>& labels) {
  if (labels.size() == 1 && labels[0].find_first_not_of(' ') == std::string::npos) return {};
  std::vector<int64_t> frames;
  for (const std::string& label : labels) {
    // The last " - " splits the label: in "Frame On - -10" it is found at 8 and the number starts
    // at 11, giving -10. The minus sign is followed by a digit, so it is not taken for the
    // separator.
    const size_t dash = label.rfind(" - ");
    int64_t frame = 0;
    const char* end = label.data() + label.size();
    const bool named = dash != std::string::npos &&
                       (label.compare(0, dash, "Frame On") == 0 || label.compare(0, dash, "Frame Off") == 0);
    // The number must reach the end of the label, so "Frame On - 12x" is reported and left out.
    if (!named || std::from_chars(label.data() + dash + 3, end, frame).ptr != end) {
      ADD_FAILURE() << "a drop-down label that names no frame: \"" << label << "\"";
      continue;
    }
    frames.push_back(frame);
  }
  return frames;
}

}  // namespace

std::vector<std::string> BreachTexts(const hostsim::EffectLog& effects) {
  std::vector<std::string> texts;
  for (const hostsim::Breach& breach : effects.Of<hostsim::Breach>()) texts.push_back(breach.text);
  return texts;
}

// Leaves at once when the test never made a host. Otherwise the shutdown comes first, because
// blocks and objects the plug-in still holds are leftovers only after it. The host is destroyed
// last, since the checks read its log and allocator.
void PluginHostTest::TearDown() {
  if (!host_) return;
  host_->Shutdown();
  EXPECT_FALSE(host_->HasBreach()) << testing::PrintToString(BreachTexts(host_->effects()));
  EXPECT_EQ(host_->allocator().LiveCount(), 0u)
      << testing::PrintToString(host_->allocator().LiveBlockTexts());
  EXPECT_EQ(host_->LivePluginObjects().Total(), 0u);
  host_.reset();
}

bool PluginHostTest::OpenAndLoad(hostsim::HostOptions options) {
  // The hash has to be in the options before the host is built from them.
  options.code_directory_hash = RecordedCodeDirectoryHash();
  host_ = std::make_unique<hostsim::Host>(options);
  std::string error;
  if (!host_->OpenLibrary(PluginPath(), &error)) {
    ADD_FAILURE() << "cannot open " << PluginPath() << ": " << error;
    return false;
  }
  return host_->Load() == HOST_ANSWER_TRUE;
}

// The three steps run in this order, and the first that does not answer true ends the function
// with a fatal failure.
void PluginHostTest::StartPlugin(hostsim::HostOptions options) {
  ASSERT_TRUE(OpenAndLoad(options));
  ASSERT_EQ(host_->PluginMessage(HOST_PLUGIN_MESSAGE_LOAD_RESOURCE), HOST_ANSWER_TRUE);
  ASSERT_EQ(host_->Start(), HOST_ANSWER_TRUE);
}

void PluginHostTest::StartScene(hostsim::HostOptions options) {
  StartPlugin(options);
  document = host_->CreateDocument("Scene");
  // The rate member is read here, so a test that wants another rate sets it before this call.
  // EvaluateAt uses the same member.
  host_->SetFrameRate(document, rate);
  cube = host_->CreateObject(document, "Cube");
  tag = host_->CreateTag(cube, KESTROVE_PLUGIN_ID);
  ASSERT_NE(tag, nullptr);
}

// A failed write or read is reported and gives an empty list. Differing bytes are reported too,
// but the frames are still returned. The panel labels are requested because the frames are read
// from them.
std::vector<int64_t> PluginHostTest::SavedFrames(HostNode* of) const {
  const FrameRoundTrip trip = RoundTripOf(*host_, of, true);
  if (!trip.written) {
    ADD_FAILURE() << "the tag's write entry answered false";
    return {};
  }
  if (!trip.read) {
    ADD_FAILURE() << "a fresh tag does not read what the tag wrote";
    return {};
  }
  EXPECT_EQ(trip.bytes_again, trip.bytes) << "a fresh tag saves other bytes than it read";
  return FramesOfLabels(trip.labels);
}

std::vector<std::string> PluginHostTest::FrameLabels(HostNode* of) {
  return FrameLabelsOf(*host_, of);
}

// Entry 1 is selected first so that a reset to 0 can be told from a selection that was 0 all
// along.
bool PluginHostTest::ResetsSelectionAtNextBuild(HostNode* on) {
  HostNode* target = on ? on : tag;
  host_->SetTagParameter(target, KESTROVE_FRAME_LIST, 1);
  host_->BuildPanel(target);
  return host_->IntParameter(target, KESTROVE_FRAME_LIST) == 0;
}

std::vector<std::string> PluginHostTest::ConsoleLines() const {
  std::vector<std::string> lines;
  for (const hostsim::ConsoleLine& line : host_->effects().Of<hostsim::ConsoleLine>())
    lines.push_back(line.text);
  return lines;
}

// Only writes made by the set-parameter route are listed; those logged under another route are
// left out.
std::vector<std::string> PluginHostTest::Writes() const {
  std::vector<std::string> writes;
  for (const hostsim::ParameterWrite& write : host_->effects().Of<hostsim::ParameterWrite>()) {
    if (write.route == hostsim::WriteRoute::kSetParameter)
      writes.push_back(write.node + " " + std::to_string(write.id) + " = " + hostsim::DatumText(write.value));
  }
  return writes;
}

size_t PluginHostTest::DirtyMarks() const {
  return host_->effects().Count<hostsim::DirtyMark>();
}

// -1 stands for a parameter that gives no integer.
int32_t PluginHostTest::Mode(HostNode* object, int32_t parameter) const {
  return host_->IntParameter(object, parameter).value_or(-1);
}

// The frame is entered before the press, since the press itself carries no number.
void PluginHostTest::AddFrame(int32_t frame, HostNode* on) {
  HostNode* target = on ? on : tag;
  host_->SetTagParameter(target, KESTROVE_FRAME, frame);
  EXPECT_EQ(host_->PressButton(target, KESTROVE_ADD_FRAME), 1);
}

// The selection is the entry's place in the drop-down and not a frame number.
void PluginHostTest::RemoveSelected(int32_t selection, HostNode* on) {
  HostNode* target = on ? on : tag;
  host_->SetTagParameter(target, KESTROVE_FRAME_LIST, selection);
  EXPECT_EQ(host_->PressButton(target, KESTROVE_REMOVE_FRAME), 1);
}

// Time is given as a fraction, frame over rate: frame 50 at 25 fps is two seconds. Only the time
// is set before the evaluation, so frames in between are not evaluated here.
void PluginHostTest::EvaluateAt(int32_t frame) {
  host_->SetTime(document, HostTime{static_cast<double>(frame), static_cast<double>(rate)});
  host_->Evaluate(document);
}

}  // namespace kestrove_test
