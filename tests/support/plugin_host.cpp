#include "tests/support/plugin_host.h"

#include <cstdlib>

#include "hostsim/scene/streams.h"

namespace kestrove_test {

std::filesystem::path PluginPath() {
  // The mutation check runs a built suite against a library with a planted fault.
  if (const char* chosen = std::getenv("KESTROVE_TEST_PLUGIN"); chosen != nullptr && *chosen != '\0')
    return chosen;
  return KESTROVE_PLUGIN_PATH;
}

std::optional<std::vector<int64_t>> SavedFramesOf(const std::vector<uint8_t>& data, std::string* what) {
  HostStream stream;
  stream.bytes = data;
  stream.writing = false;
  int32_t version = 0;
  int32_t count = 0;
  if (!stream.ReadInt32(&version) || version != 1) {
    *what = "no version 1 first";
    return std::nullopt;
  }
  if (!stream.ReadInt32(&count) || count < 0) {
    *what = "no count after the version";
    return std::nullopt;
  }
  std::vector<int64_t> frames;
  for (int32_t i = 0; i < count; ++i) {
    int64_t frame = 0;
    if (!stream.ReadInt64(&frame)) {
      *what = "frame " + std::to_string(i) + " of " + std::to_string(count) + " missing";
      return std::nullopt;
    }
    frames.push_back(frame);
  }
  if (stream.Remaining() != 0) {
    *what = std::to_string(stream.Remaining()) + " bytes after the frames";
    return std::nullopt;
  }
  return frames;
}

std::vector<std::string> BreachTexts(const hostsim::EffectLog& effects) {
  std::vector<std::string> texts;
  for (const hostsim::Breach& breach : effects.Of<hostsim::Breach>()) texts.push_back(breach.text);
  return texts;
}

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
  host_ = std::make_unique<hostsim::Host>(options);
  std::string error;
  if (!host_->OpenLibrary(PluginPath(), &error)) {
    ADD_FAILURE() << "cannot open " << PluginPath() << ": " << error;
    return false;
  }
  return host_->Load() == HOST_ANSWER_TRUE;
}

void PluginHostTest::StartPlugin(hostsim::HostOptions options) {
  ASSERT_TRUE(OpenAndLoad(options));
  ASSERT_EQ(host_->PluginMessage(HOST_PLUGIN_MESSAGE_LOAD_RESOURCE), HOST_ANSWER_TRUE);
  ASSERT_EQ(host_->Start(), HOST_ANSWER_TRUE);
}

void PluginHostTest::StartScene(hostsim::HostOptions options) {
  StartPlugin(options);
  document = host_->CreateDocument("Scene");
  host_->SetFrameRate(document, rate);
  cube = host_->CreateObject(document, "Cube");
  tag = host_->CreateTag(cube, KESTROVE_PLUGIN_ID);
  ASSERT_NE(tag, nullptr);
}

std::vector<int64_t> PluginHostTest::SavedFrames(HostNode* of) const {
  std::vector<uint8_t> data;
  if (host_->WriteTag(of, &data) != HOST_ANSWER_TRUE) {
    ADD_FAILURE() << "the tag's write entry answered false";
    return {};
  }
  std::string what;
  std::optional<std::vector<int64_t>> frames = SavedFramesOf(data, &what);
  if (!frames) ADD_FAILURE() << "the tag's saved data: " << what;
  return frames.value_or(std::vector<int64_t>{});
}

std::vector<std::string> PluginHostTest::FrameLabels(HostNode* of) {
  std::vector<std::string> labels;
  for (const hostsim::PanelParameter& parameter : host_->BuildPanel(of).parameters) {
    if (parameter.id != KESTROVE_FRAME_LIST) continue;
    for (const hostsim::CycleEntry& entry : parameter.entries) labels.push_back(entry.label);
  }
  return labels;
}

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

int32_t PluginHostTest::Mode(HostNode* object, int32_t parameter) const {
  return host_->IntParameter(object, parameter).value_or(-1);
}

void PluginHostTest::AddFrame(int32_t frame, HostNode* on) {
  HostNode* target = on ? on : tag;
  host_->SetTagParameter(target, KESTROVE_FRAME, frame);
  EXPECT_EQ(host_->PressButton(target, KESTROVE_ADD_FRAME), 1);
}

void PluginHostTest::RemoveSelected(int32_t selection, HostNode* on) {
  HostNode* target = on ? on : tag;
  host_->SetTagParameter(target, KESTROVE_FRAME_LIST, selection);
  EXPECT_EQ(host_->PressButton(target, KESTROVE_REMOVE_FRAME), 1);
}

void PluginHostTest::EvaluateAt(int32_t frame) {
  host_->SetTime(document, HostTime{static_cast<double>(frame), static_cast<double>(rate)});
  host_->Evaluate(document);
}

}  // namespace kestrove_test
