// The stand-in host running out of memory while it loads a document: the load
// says so, is not taken for damage, and leaves nothing behind. The program's
// own allocation can be made to fail at its Nth request.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "hostsim/documents/document_file.h"
#include "hostsim/host.h"

namespace {

// 0: no request fails; otherwise the number of requests until one fails.
long requests_until_failure = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (requests_until_failure > 0 && --requests_until_failure == 0) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace {

namespace fs = std::filesystem;

// A document of objects, containers and tracks: a load that runs no plug-in
// code, so every request that fails is the host's own.
fs::path WriteScene() {
  hostsim::DocumentRecord record;
  record.name = "Scene";
  record.frame_rate = 25;
  for (const char* name : {"Cube", "Lamp", "Fan"}) {
    hostsim::ObjectRecord& object = record.objects.emplace_back();
    object.name = name;
    object.container.elements.push_back({7, std::string("label")});
    hostsim::TrackRecord& track = object.tracks.emplace_back();
    track.parameter = {{HOST_OBJECT_SHOW_IN_EDITOR, HOST_DATA_TYPE_INT32, 0}};
    track.keys = {{HostTime{0, 1}, true, 0}, {HostTime{2, 5}, true, 1}};
  }
  const fs::path file = fs::temp_directory_path() / ("kestrove-memory-" + std::to_string(getpid()) + ".ksdf");
  const std::vector<uint8_t> bytes = hostsim::EncodeDocumentFile(record);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return file;
}

TEST(HostMemoryTest, ALoadThatRunsOutOfMemorySaysSoAndLeavesNothing) {
  const fs::path file = WriteScene();
  int failed_loads = 0;
  for (long nth = 1;; ++nth) {
    SCOPED_TRACE("request " + std::to_string(nth));
    hostsim::Host host;
    std::string error;
    requests_until_failure = nth;
    HostNode* loaded = host.LoadDocument(file, &error);
    const bool failed = requests_until_failure == 0;
    requests_until_failure = 0;
    if (!failed) {
      // Every request of the load has been failed in turn.
      EXPECT_NE(loaded, nullptr) << error;
      break;
    }
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(error, file.string() + ": not enough memory to load the document");
    EXPECT_TRUE(host.Documents().empty());
    ++failed_loads;
  }
  fs::remove(file);
  EXPECT_GT(failed_loads, 20);
}

}  // namespace
