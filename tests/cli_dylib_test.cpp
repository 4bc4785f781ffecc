// The command-line program against Kestrove.dylib, mapped by the host's own
// loader: a script may ask for the cdhash the build recorded, so that a copy
// whose CodeDirectory was changed is refused; and a crash inside the mapped
// library is reported as on the other paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "hostsim/macho/macho_file.h"
#include "hostsim/macho/macho_signature.h"
#include "tests/support/host_program.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

std::string FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

Bytes ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A copy of the library beside it, so that the description in res/ is found.
fs::path WriteCopy(const fs::path& library, const Bytes& bytes, const std::string& name) {
  const fs::path copy = library.parent_path() / (name + ".dylib");
  std::ofstream(copy, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return copy;
}

hostsim::macho::File FileOf(const Bytes& bytes) {
  hostsim::macho::File file;
  std::string error;
  EXPECT_TRUE(hostsim::macho::ReadFile(bytes, "_c4d_main", &file, &error)) << error;
  return file;
}

uint32_t BigEndian32(const Bytes& bytes, size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

// One letter of the CodeDirectory's identifier changed: every page still
// matches the signature, and only the cdhash tells the copy apart.
Bytes WithIdentifierChanged(Bytes bytes) {
  const hostsim::macho::File file = FileOf(bytes);
  const size_t directory = file.signature->offset + BigEndian32(bytes, file.signature->offset + 16);
  bytes[directory + BigEndian32(bytes, directory + 20)] ^= 0x20;
  return bytes;
}

// The entry point writes through a null pointer first, signed again.
Bytes WithEntryWritingThroughNull(Bytes bytes) {
  const hostsim::macho::File file = FileOf(bytes);
  // The segment that maps the header maps the file from its start.
  static constexpr uint8_t kMoveByteToZero[] = {0xC6, 0x04, 0x25, 0x00, 0x00, 0x00, 0x00, 0x00};
  std::memcpy(&bytes[file.entry_offset], kMoveByteToZero, sizeof kMoveByteToZero);
  EXPECT_TRUE(hostsim::macho::SignPagesAgain(bytes, *file.signature));
  return bytes;
}

constexpr const char* kUse =
    "message 1\nstart\ndocument Scene\nobject Cube\ntag blink Cube\nset blink KESTROVE_FRAME 10\n"
    "press blink KESTROVE_ADD_FRAME\nplay 0 12\nshutdown\n";

class DylibProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (library.empty() || recorded.empty())
      GTEST_SKIP()
          << "the suite against Kestrove.dylib sets KESTROVE_TEST_PLUGIN and KESTROVE_TEST_PLUGIN_CDHASH";
  }
  const fs::path library = FromEnvironment("KESTROVE_TEST_PLUGIN");
  const fs::path recorded = FromEnvironment("KESTROVE_TEST_PLUGIN_CDHASH");
};

struct CdhashCase {
  const char* name;
  const char* option;  // RECORDED: the file the build records the cdhash in
  bool changed_directory;
  int status;
  const char* shown;  // on standard output (status 0) or standard error
};

void PrintTo(const CdhashCase& run, std::ostream* out) {
  *out << run.name;
}

class CdhashOptionTest : public DylibProgramTest, public ::testing::WithParamInterface<CdhashCase> {};

TEST_P(CdhashOptionTest, LoadsOnlyTheRecordedSignature) {
  const CdhashCase& run = GetParam();
  const fs::path path = run.changed_directory
                            ? WriteCopy(library, WithIdentifierChanged(ReadBytes(library)), run.name)
                            : library;
  const std::string option = std::strcmp(run.option, "RECORDED") == 0 ? ScriptQuote(recorded) : run.option;
  const HostRun host = RunHost("-", (*run.option == '\0' ? "" : "cdhash " + option + "\n") + "load " +
                                        ScriptQuote(path) + "\n" + kUse);
  EXPECT_EQ(host.status, run.status) << host.err;
  const std::string& shown = run.status == 0 ? host.out : host.err;
  EXPECT_NE(shown.find(run.shown), std::string::npos) << shown;
  if (run.changed_directory) fs::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CdhashOptionTest,
    ::testing::Values(
        CdhashCase{"TheBuiltLibraryWithItsRecordedHash", "RECORDED", false, 0, "end of run: clean"},
        CdhashCase{"AChangedDirectoryWithTheRecordedHash", "RECORDED", true, 1, "is not the one recorded"},
        CdhashCase{"AChangedDirectoryWithNoHashAskedFor", "", true, 0, "end of run: clean"},
        CdhashCase{"NeitherDigitsNorAFile", "1234", false, 1,
                   "64 hex digits or a file holding them for HASH, got '1234'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DylibProgramTest, RefusesTheHashOnceTheLibraryIsLoaded) {
  const HostRun host =
      RunHost("-", "load " + ScriptQuote(library) + "\ncdhash " + ScriptQuote(recorded) + "\n");
  EXPECT_EQ(host.status, 1);
  EXPECT_NE(host.err.find("no plug-in loaded yet (its code signature is checked as it opens)"),
            std::string::npos)
      << host.err;
}

TEST_F(DylibProgramTest, RefusesALibraryOfTheSystemsKindWhenAHashIsAskedFor) {
  // 'load' alone opens this build's own Kestrove.so.
  const HostRun host = RunHost("-", "cdhash " + ScriptQuote(recorded) + "\nload\n");
  EXPECT_EQ(host.status, 1);
  EXPECT_NE(host.err.find("a cdhash is asked for, and only a Mach-O library has one the host checks"),
            std::string::npos)
      << host.err;
}

TEST_F(DylibProgramTest, ACrashInTheMappedLibraryIsReportedWithItsLineAndStatus) {
  const Bytes bytes = ReadBytes(library);
  std::ostringstream entry;
  entry << "0x" << std::hex << FileOf(bytes).entry_offset;
  const fs::path path = WriteCopy(library, WithEntryWritingThroughNull(bytes), "crashing");
  const HostRun host = RunHost("-", "load " + ScriptQuote(path) + "\nmessage 1\n");
  fs::remove(path);
  EXPECT_EQ(host.status, 3) << host.err;
  EXPECT_EQ(host.err.find("kestrove host: " + path.string() + " crashed (SIGSEGV at 0x"), 0u) << host.err;
  // The fault is at the entry point's first instruction.
  EXPECT_TRUE(host.err.ends_with(", " + entry.str() + " into __TEXT) during load on line 1\n")) << host.err;
}

}  // namespace
}  // namespace kestrove_test
