#include "tests/support/plugin_host.h"

namespace kestrove_test {

std::filesystem::path PluginPath() {
  return KESTROVE_PLUGIN_PATH;
}

void PluginHostTest::TearDown() {
  if (!host_) return;
  host_->Shutdown();
  EXPECT_FALSE(host_->HasBreach()) << testing::PrintToString(
      host_->effects().Texts(hostsim::EffectKind::kBreach));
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

const Kestrove& PluginHostTest::State(HostNode* of) const {
  return *static_cast<const Kestrove*>(static_cast<const host::NodeData*>(host_->TagInstance(of)));
}

std::vector<int64_t> PluginHostTest::StoredFrames(HostNode* of) const {
  const Kestrove& state = State(of);
  return std::vector<int64_t>(state.frames.items, state.frames.items + state.frames.count);
}

std::vector<std::string> PluginHostTest::ConsoleLines() const {
  std::vector<std::string> lines;
  for (const hostsim::Effect& effect : host_->effects().OfKind(hostsim::EffectKind::kConsoleLine)) {
    lines.push_back(effect.text);
  }
  return lines;
}

std::vector<std::string> PluginHostTest::Writes() const {
  std::vector<std::string> writes;
  for (const hostsim::Effect& effect : host_->effects().OfKind(hostsim::EffectKind::kParameterWrite)) {
    if (effect.text == "set_parameter") {
      writes.push_back(effect.node + " " + std::to_string(effect.id) + " = " +
                       hostsim::DatumText(effect.value));
    }
  }
  return writes;
}

size_t PluginHostTest::DirtyMarks() const {
  return host_->effects().Count(hostsim::EffectKind::kDirtyMark);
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
