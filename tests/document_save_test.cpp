// A save writes its file under a fresh name of its own and renames it into
// place: nothing already at a name beside the file is followed, written or
// removed, the old file's permissions stay, and two processes that save one
// file at once each leave a whole document.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/plugin_host.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;

// Saves of one file by each of two processes at once.
constexpr int kSavesEach = 200;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DocumentSaveTest : public PluginHostTest {
 protected:
  void SetUp() override {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    folder_ = fs::temp_directory_path() / ("kestrove-save-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    PluginHostTest::TearDown();
    fs::remove_all(folder_);
  }

  fs::path File(const std::string& name) const { return folder_ / name; }

  // The names in the test's folder: what a save left there.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_))
      names.insert(entry.path().filename().string());
    return names;
  }

  // The frames of the single tag of the document's Cube.
  std::vector<int64_t> FramesIn(HostNode* loaded) {
    HostNode* object = host().FindObject(loaded, "Cube");
    if (object == nullptr || host().Tags(object).size() != 1) return {};
    return SavedFrames(host().Tags(object)[0]);
  }

  // Saves the document to path kSavesEach times and loads the file after
  // each save; what went wrong, a line each.
  std::string SaveAndLoadRepeatedly(const fs::path& path,
                                    const std::vector<std::vector<int64_t>>& documents) {
    std::string faults;
    for (int round = 0; round < kSavesEach; ++round) {
      const std::string save = "save " + std::to_string(round);
      std::string error;
      if (!host().SaveDocument(document, path, &error)) {
        faults += save + " reported a failure: " + error + "\n";
        continue;
      }
      const std::optional<std::vector<int64_t>> frames = LoadedFrames(path, &error);
      if (!frames) {
        faults += "the load after " + save + " failed: " + error + "\n";
      } else if (std::find(documents.begin(), documents.end(), *frames) == documents.end()) {
        faults += "the load after " + save + " found a document of neither process\n";
      }
    }
    return faults;
  }

  // The frames a load of path finds, or nothing with error.
  std::optional<std::vector<int64_t>> LoadedFrames(const fs::path& path, std::string* error) {
    HostNode* loaded = host().LoadDocument(path, error);
    if (loaded == nullptr) return std::nullopt;
    std::vector<int64_t> frames = FramesIn(loaded);
    host().DeleteNode(loaded);
    return frames;
  }

 private:
  fs::path folder_;
};

// ---- things planted at the name the host once wrote to ------------------------

// What is at a name and behind it, as a comparable text.
std::string Describe(const fs::path& at, const fs::path& behind) {
  std::error_code ignored;
  const fs::file_status status = fs::symlink_status(at, ignored);
  std::string text;
  if (fs::is_symlink(status)) {
    text = "link to " + fs::read_symlink(at, ignored).string();
  } else if (fs::is_fifo(status)) {
    text = "fifo";
  } else if (fs::is_directory(status)) {
    text = "folder of " + std::to_string(std::distance(fs::directory_iterator(at), fs::directory_iterator()));
  } else {
    text = fs::exists(status) ? "file" : "nothing";
  }
  return text + "; behind: " + (fs::exists(behind) ? "\"" + ReadText(behind) + "\"" : "nothing");
}

struct Planted {
  const char* name;
  // Puts something at the name at; behind is the file it may lead to.
  std::function<void(const fs::path& at, const fs::path& behind)> plant;
};

void PrintTo(const Planted& planted, std::ostream* os) {
  *os << planted.name;
}

class PlantedNameTest : public DocumentSaveTest, public testing::WithParamInterface<Planted> {};

// A save, one that replaces a file, and one that fails at its rename, with
// something at PATH.saving: each leaves it and whatever it leads to as they
// were, and PATH a file of its own.
TEST_P(PlantedNameTest, SavesBesideItAndLeavesItAlone) {
  StartScene();
  AddFrame(10);
  const fs::path path = File("scene.ksdf");
  const fs::path at = File("scene.ksdf.saving");
  const fs::path behind = File("behind");
  GetParam().plant(at, behind);
  const std::string planted = Describe(at, behind);
  const std::set<std::string> names = Names();

  int64_t calls_of_a_save = 0;
  for (const char* save : {"new", "replacing"}) {
    SCOPED_TRACE(save);
    const int64_t calls_before = host().faults().Calls(hostsim::FaultPoint::kFileWrite);
    std::string error;
    ASSERT_TRUE(host().SaveDocument(document, path, &error)) << error;
    EXPECT_EQ(Describe(at, behind), planted);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    std::set<std::string> expected = names;
    expected.insert("scene.ksdf");
    EXPECT_EQ(Names(), expected);
    calls_of_a_save = host().faults().Calls(hostsim::FaultPoint::kFileWrite) - calls_before;
    EXPECT_EQ(LoadedFrames(path, &error), std::vector<int64_t>{10}) << error;
  }

  // The rename is a save's last step.
  const std::string old_file = ReadText(path);
  AddFrame(20);
  host().faults().Arm(hostsim::FaultPoint::kFileWrite, calls_of_a_save);
  std::string error;
  EXPECT_FALSE(host().SaveDocument(document, path, &error));
  EXPECT_NE(error.find("cannot put the new file in its place"), std::string::npos) << error;
  EXPECT_EQ(ReadText(path), old_file);
  EXPECT_EQ(Describe(at, behind), planted);
}

INSTANTIATE_TEST_SUITE_P(
    AtTheOldName, PlantedNameTest,
    testing::Values(
        Planted{"LinkToAFile",
                [](const fs::path& at, const fs::path& behind) {
                  std::ofstream(behind) << "not a document";
                  fs::create_symlink(behind, at);
                }},
        Planted{"DanglingLink",
                [](const fs::path& at, const fs::path& behind) { fs::create_symlink(behind, at); }},
        Planted{"Fifo", [](const fs::path& at, const fs::path&) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
        Planted{"EmptyFolder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }}),
    [](const testing::TestParamInfo<Planted>& info) { return std::string(info.param.name); });

// ---- permissions ----------------------------------------------------------------

struct SavedMode {
  const char* name;
  std::optional<mode_t> old_mode;  // none: no file there before
  mode_t umask;
  mode_t expected;
};

void PrintTo(const SavedMode& saved, std::ostream* os) {
  *os << saved.name;
}

class SavedModeTest : public DocumentSaveTest, public testing::WithParamInterface<SavedMode> {};

// A replaced file keeps its permission bits; a new one gets 0666 less the umask.
TEST_P(SavedModeTest, IsTheOldFilesOrTheUmasks) {
  StartScene();
  const fs::path path = File("scene.ksdf");
  if (GetParam().old_mode) {
    std::ofstream(path) << "old";
    ASSERT_EQ(chmod(path.c_str(), *GetParam().old_mode), 0);
  }
  const mode_t umask_before = umask(GetParam().umask);
  std::string error;
  const bool saved = host().SaveDocument(document, path, &error);
  umask(umask_before);
  ASSERT_TRUE(saved) << error;
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, SavedModeTest,
                         testing::Values(SavedMode{"Private", 0600, 022, 0600},
                                         SavedMode{"GroupReadable", 0640, 077, 0640},
                                         SavedMode{"Executable", 0755, 022, 0755},
                                         SavedMode{"NewUnderUmask022", std::nullopt, 022, 0644},
                                         SavedMode{"NewUnderUmask077", std::nullopt, 077, 0600}),
                         [](const testing::TestParamInfo<SavedMode>& info) {
                           return std::string(info.param.name);
                         });

// ---- two processes saving one file ----------------------------------------------

// Two processes save one file, each its own document of several chunks, 200
// times each. Every save succeeds, and every load after it finds one of the
// two documents whole.
TEST_F(DocumentSaveTest, TwoProcessesSavingOneFileLeaveAWholeDocument) {
  StartScene();
  std::vector<int64_t> parent_frames;
  for (int32_t frame = 0; frame < 1500; ++frame) {
    AddFrame(frame);
    parent_frames.push_back(frame);
  }
  std::vector<int64_t> child_frames = parent_frames;
  for (int32_t frame = 5000; frame < 6000; ++frame) child_frames.push_back(frame);
  const fs::path path = File("scene.ksdf");
  const std::vector<std::vector<int64_t>> documents = {parent_frames, child_frames};

  int ready[2];
  int report[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child's own copy of the host, with the child's document in it.
    for (int32_t frame = 5000; frame < 6000; ++frame) AddFrame(frame);
    const char go = 1;
    const bool told = write(ready[1], &go, 1) == 1;
    std::string faults = SaveAndLoadRepeatedly(path, documents);
    if (!told) faults += "could not tell the parent it was ready\n";
    const bool sent = write(report[1], faults.data(), faults.size()) == static_cast<ssize_t>(faults.size());
    _exit(sent ? 0 : 1);
  }
  close(ready[1]);
  close(report[1]);
  char go = 0;
  ASSERT_EQ(read(ready[0], &go, 1), 1);
  const std::string faults = SaveAndLoadRepeatedly(path, documents);
  std::string child_faults;
  char buffer[4096];
  for (ssize_t got; (got = read(report[0], buffer, sizeof(buffer))) > 0;) child_faults.append(buffer, got);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(ready[0]);
  close(report[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(faults, "") << "in the parent";
  EXPECT_EQ(child_faults, "") << "in the child";
  EXPECT_EQ(Names(), std::set<std::string>{"scene.ksdf"});
}

}  // namespace
}  // namespace kestrove_test
