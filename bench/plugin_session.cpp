#include "bench/plugin_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>

#include "hostsim/scene/streams.h"
#include "res/description/kestrove.h"
#include "source/plugin_id.h"

namespace kestrove_bench {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "kestrove benchmark: %s\n", what.c_str());
  std::exit(1);
}

}  // namespace

PluginUnderTest Kestrove() {
  return {KESTROVE_PLUGIN_PATH, KESTROVE_PLUGIN_ID, KESTROVE_OBJECTS};
}

PluginUnderTest Floor() {
  return {KESTROVE_FLOOR_PLUGIN_PATH, 1000002, KESTROVE_OBJECTS};
}

PluginSession::PluginSession(PluginUnderTest plugin) : plugin_(plugin) {
  std::string error;
  if (!host_.OpenLibrary(plugin_.path, &error))
    Fail(std::string("cannot open ") + plugin_.path + ": " + error);
  // The three calls run in this order, and each is made only if the one before it answered true.
  if (host_.Load() != HOST_ANSWER_TRUE ||
      host_.PluginMessage(HOST_PLUGIN_MESSAGE_LOAD_RESOURCE) != HOST_ANSWER_TRUE ||
      host_.Start() != HOST_ANSWER_TRUE) {
    Fail("the plug-in did not load and start");
  }
  host_.effects().Clear();
}

// Asks for breaches only after Shutdown, so one recorded during shutdown also ends the run with
// exit code 1.
PluginSession::~PluginSession() {
  host_.Shutdown();
  if (host_.HasBreach()) Fail("the host recorded a breach of its rules");
}

Scene PluginSession::CreateScene(int32_t object_count) {
  Scene scene;
  scene.document = host_.CreateDocument("Scene");
  host_.SetFrameRate(scene.document, kFrameRate);
  scene.object = host_.CreateObject(scene.document, "Cube");
  scene.tag = host_.CreateTag(scene.object, plugin_.tag_type);
  if (!scene.tag) Fail("no tag could be created");
  for (int32_t i = 0; i < object_count; ++i) {
    scene.further_objects.push_back(host_.CreateObject(scene.document, "Object " + std::to_string(i)));
  }
  return scene;
}

void PluginSession::ListFurtherObjects(const Scene& scene) {
  host_.SetIncludeList(scene.tag, scene.further_objects, plugin_.include_list_parameter);
}

void PluginSession::DeleteScene(Scene& scene) {
  host_.DeleteNode(scene.document);
  host_.effects().Clear();
  // Resets the caller's copy, whose node pointers belonged to the deleted document.
  scene = Scene{};
}

// The stream holds the version, the count as 32 bits, then each frame as 64 bits: a listed_count
// of 3 writes 1, 3, 0, 2, 4.
void PluginSession::ListEveryOtherFrame(HostNode* tag, int64_t listed_count) {
  HostStream stream;
  stream.WriteInt32(1);  // the version of the tag's data
  stream.WriteInt32(static_cast<int32_t>(listed_count));
  for (int64_t i = 0; i < listed_count; ++i) stream.WriteInt64(2 * i);
  if (host_.ReadTag(tag, stream.bytes) != HOST_ANSWER_TRUE) Fail("the tag did not read its frame list");
}

void PluginSession::AddThroughButton(HostNode* tag, int32_t frame) {
  host_.SetTagParameter(tag, KESTROVE_FRAME, frame);
  host_.PressButton(tag, KESTROVE_ADD_FRAME);
}

void PluginSession::EvaluateAt(HostNode* document, int64_t frame) {
  host_.SetTime(document, HostTime{static_cast<double>(frame), static_cast<double>(kFrameRate)});
  host_.Evaluate(document);
}

// With length 3 the steps evaluate 0, 1, 2, 0; length must be at least 1.
void ForwardPlayback::Step() {
  session_.EvaluateAt(document_, frame_);
  if (++frame_ == length_) frame_ = 0;
}

RandomPlayback::RandomPlayback(PluginSession& session, HostNode* document, int64_t length, uint32_t seed)
    : session_(session), document_(document), order_(static_cast<size_t>(length)) {
  // Filling with 0 .. length - 1 before shuffling makes each frame occur exactly once per round.
  std::iota(order_.begin(), order_.end(), int64_t{0});
  std::shuffle(order_.begin(), order_.end(), std::mt19937(seed));
}

void RandomPlayback::Step() {
  session_.EvaluateAt(document_, order_[next_]);
  if (++next_ == order_.size()) next_ = 0;
}

}  // namespace kestrove_bench
