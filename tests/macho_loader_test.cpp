// The stand-in host's own Mach-O loader: the real Kestrove.dylib is mapped,
// fixed up and started by it; damaged copies, other kinds of file and a Linux
// library are refused with their reason.
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "hostsim/macho/macho_image.h"
#include "hostsim/macho/macho_imports.h"
#include "tests/support/plugin_host.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Stream buffer iterators copy the raw bytes, whitespace and zeros included. A file that cannot be
// opened gives an empty vector instead of an error, so a caller that needs content has to check
// the size.
Bytes ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The copy through memcpy allows any alignment. There is no bounds check: `at` plus four must lie
// within the vector.
uint32_t U32At(const Bytes& bytes, size_t at) {
  uint32_t value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}
uint64_t U64At(const Bytes& bytes, size_t at) {
  uint64_t value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}
// Overwrites in place and keeps the file's length. The number is stored in the machine's byte
// order, so on a little-endian host 0xBEBAFECA becomes the bytes CA FE BA BE, the way a universal
// file begins.
void PutU32(Bytes& bytes, size_t at, uint32_t value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}
void PutU64(Bytes& bytes, size_t at, uint64_t value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

constexpr uint32_t kSegment64 = 0x19;
constexpr uint32_t kDyldInfoOnly = 0x80000022;

// The offset of the first load command `command` (with segment name `segment`
// for a segment command); fails the test when the file has none.
size_t CommandAt(const Bytes& bytes, uint32_t command, const char* segment = nullptr) {
  // The 64-bit Mach-O header takes 32 bytes and the load commands follow it; the count read at
  // offset 16 is the header's number of commands.
  size_t at = 32;
  for (uint32_t i = 0; i < U32At(bytes, 16); ++i) {
    // A segment's name fills a 16-byte field right after the command and its size. A name of full
    // length has no terminating zero, so the comparison is bounded at 16.
    if (U32At(bytes, at) == command &&
        (segment == nullptr ||
         std::strncmp(reinterpret_cast<const char*>(&bytes[at + 8]), segment, 16) == 0)) {
      return at;
    }
    // The second word of a command is its whole size, which leads to the next one whatever its
    // kind.
    at += U32At(bytes, at + 4);
  }
  // A fatal assertion cannot be used in a function that returns a value. The failure is recorded
  // and the caller goes on with offset 0, the file header.
  ADD_FAILURE() << "Kestrove.dylib has no load command " << command;
  return 0;
}

// The file range of one of the dyld info's streams: 0 rebases, 1 binds, 3 lazy binds.
std::pair<uint32_t, uint32_t> StreamOf(const Bytes& bytes, int stream) {
  const size_t info = CommandAt(bytes, kDyldInfoOnly);
  // After the command and its size come pairs of offset and size, eight bytes for each stream. For
  // stream 3 the pair is at 8 + 24 = 32 and 36 from the start of the command.
  return {U32At(bytes, info + 8 + 8 * stream), U32At(bytes, info + 12 + 8 * stream)};
}

struct Damage {
  // Becomes part of both the test's name and the temporary file's name, so it has to be unique and
  // made of letters and digits.
  const char* name;
  // Edits the healthy file's bytes in memory and may also shorten them.
  std::function<void(Bytes&)> apply;
  // A part of the expected error, not the whole text, so numbers that depend on the build can be
  // left out.
  const char* message;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const Damage& damage, std::ostream* out) {
  *out << damage.name;
}

// Offsets within a segment command: address 24, memory size 32, file offset 40, initial protection
// 60. Flipping bit 0 of __DATA's command turns 0x19 into 0x18. Flipping bit 2 of the first
// command's size moves it by four, off the multiple of eight that 64-bit commands keep. Protection
// 7 is read, write and execute together.
const Damage kDamages[] = {
    {"CutInTheLoadCommands", [](Bytes& b) { b.resize(0x100); }, "run past the end of the file"},
    {"CutInTheLinkEdit", [](Bytes& b) { b.resize(b.size() - 100); }, "segment __LINKEDIT"},
    {"BitFlippedInACommandSize", [](Bytes& b) { b[32 + 4] ^= 0x04; }, "which does not fit the load commands"},
    {"BitFlippedInACommand", [](Bytes& b) { b[CommandAt(b, kSegment64, "__DATA")] ^= 0x01; },
     "asks for load command 0x18, which the loader does not handle"},
    {"SegmentMovedPastTheEnd", [](Bytes& b) { PutU64(b, CommandAt(b, kSegment64, "__DATA") + 40, b.size()); },
     "segment __DATA (file 0x"},
    {"UnknownImport",
     [](Bytes& b) {
       const auto [offset, size] = StreamOf(b, 3);
       auto* const stream = reinterpret_cast<char*>(&b[offset]);
       // Length 6 takes in the terminating zero, so a longer name that merely begins with _fmod
       // does not match.
       char* const name = static_cast<char*>(memmem(stream, size, "_fmod", 6));
       // A failed assertion here leaves just the lambda; the test body carries on with the
       // unpatched bytes.
       ASSERT_NE(name, nullptr);
       // Index 4 is the final letter, so _fmod turns into _fmoe. The length stays the same and the
       // rest of the stream keeps its place.
       name[4] = 'e';
     },
     "imports _fmoe from /usr/lib/libSystem.B.dylib, which the host does not provide"},
    {"RebaseOutOfRange",
     [](Bytes& b) {
       // The offset 0x2000 is written below as the two bytes 0x80 0x40, seven bits at a time with
       // the low ones first: 0 + (0x40 << 7) = 0x2000.
       const auto [offset, size] = StreamOf(b, 0);
       // Pointer type; segment 1 (__DATA) at 0x2000, past its 0x1000 bytes; one rebase; done.
       const uint8_t stream[] = {0x11, 0x21, 0x80, 0x40, 0x51, 0x00};
       // The replacement must fit into the old stream, or the copy would overwrite whatever
       // follows it in the file.
       ASSERT_GE(size, sizeof stream);
       std::memset(&b[offset], 0, size);
       std::memcpy(&b[offset], stream, sizeof stream);
     },
     "a rebase at __DATA+0x2000 lies outside the segment"},
    {"UniversalFile", [](Bytes& b) { PutU32(b, 0, 0xBEBAFECA); }, "a universal (fat) file"},
    {"AnotherCpu", [](Bytes& b) { PutU32(b, 4, 0x0100000C); }, "built for CPU type 0x100000c, not x86-64"},
    {"ChainedFixups", [](Bytes& b) { PutU32(b, CommandAt(b, kDyldInfoOnly), 0x80000034); }, "chained fixups"},
    {"ThreadLocalVariables", [](Bytes& b) { PutU32(b, 24, U32At(b, 24) | 0x800000); },
     "thread-local variables"},
    // __TEXT grown a page into __DATA, wherever the two sit in this build.
    {"OverlappingSegments",
     [](Bytes& b) {
       const size_t text = CommandAt(b, kSegment64, "__TEXT");
       const size_t data = CommandAt(b, kSegment64, "__DATA");
       // The new size is the distance between the two segments plus one page. With __TEXT at 0 and
       // __DATA at 0x4000 it would be 0x5000, which ends 0x1000 bytes inside __DATA.
       PutU64(b, text + 32, U64At(b, data + 24) - U64At(b, text + 24) + 0x1000);
     },
     "segments __TEXT and __DATA overlap"},
    {"WritableCode", [](Bytes& b) { PutU32(b, CommandAt(b, kSegment64, "__TEXT") + 60, 7); },
     "segment __TEXT is writable and executable at once"},
};

class MachOLoaderTest : public PluginHostTest {};

TEST_F(MachOLoaderTest, MapsTheDylibBindsItsImportsAndStartsIt) {
  StartPlugin();
  const std::vector<std::string>& report = host().LibraryLoadReport();
  // Joins the report into one string, so each step is looked for anywhere in it and their order is
  // not checked.
  const std::string text = ::testing::PrintToString(report);
  for (const char* step :
       {"mapped __TEXT (r-x, ", "mapped __DATA (rw-, ", "mapped __LINKEDIT (r--", "bound dyld_stub_binder",
        "bound _floor (lazy)", "bound _fmod (lazy)", "bound _getpid (lazy)", "bound _sysctl (lazy)",
        "bound ___cxa_atexit (lazy)", "found _c4d_main at", "initializers run: 1",
        "global data write-protected outside calls of c4d_main: "}) {
    EXPECT_NE(text.find(step), std::string::npos) << "no \"" << step << "\" in " << text;
  }
  // The load report speaks for the loader; this line comes from the plugin and shows that its own
  // code ran.
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"Kestrove initialized."});
}

TEST_F(MachOLoaderTest, ALinuxLibraryIsRefusedByTheMachOPath) {
  hostsim::macho::Image image;
  std::string error;
  // Map is called directly, without a host around it, so the whole message can be compared.
  EXPECT_FALSE(image.Map(ReadBytes(HOST_PROBE_PLUGIN), "_c4d_main", &error));
  EXPECT_EQ(error, "an ELF file, not a Mach-O dylib");
  EXPECT_FALSE(image.IsMapped());
}

class DamagedDylibTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedDylibTest, IsRefusedWithItsReason) {
  Bytes bytes = ReadBytes(PluginPath());
  // Keeps the fixed offsets and the cuts to 0x100 bytes and by 100 bytes meaningful, and catches a
  // dylib that could not be read.
  ASSERT_GT(bytes.size(), 0x1000u);
  GetParam().apply(bytes);
  // The process id and the case's name keep test processes running side by side from writing to
  // the same file.
  const fs::path path = fs::temp_directory_path() /
                        ("kestrove-damaged-" + std::to_string(getpid()) + "-" + GetParam().name + ".dylib");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the host opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  hostsim::Host host;
  std::string error;
  EXPECT_FALSE(host.OpenLibrary(path, &error));
  fs::remove(path);
  // The host puts the path in front of the loader's reason; the two parts are checked separately.
  EXPECT_NE(error.find("cannot load " + path.string() + ": "), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  EXPECT_TRUE(host.LibraryLoadReport().empty());
}

INSTANTIATE_TEST_SUITE_P(Copies, DamagedDylibTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// The host's answers to the library's imports.
using SysctlFunction = int (*)(int*, unsigned, void*, size_t*, void*, size_t);
using AtexitFunction = int (*)(void (*)(void*), void*, void*);

template <typename Function>
Function Import(const char* symbol) {
  return reinterpret_cast<Function>(hostsim::macho::FindImport(hostsim::macho::kSystemLibrary, symbol));
}

TEST(MachOImportsTest, TheProcessRecordIsTracedOnlyWhenTheHostSaysSo) {
  const auto sysctl = Import<SysctlFunction>("_sysctl");
  ASSERT_NE(sysctl, nullptr);
  for (const bool traced : {false, true}) {
    hostsim::macho::SetTracedFlag(traced);
    // The query asks for the kernel's record of one process, chosen by its id, here the test's
    // own.
    int name[4] = {1, 14, 1, getpid()};
    unsigned char record[1024];
    // In a buffer filled with 0xAA the bit 0x800 is set, so a call that wrote no flags would read
    // as traced and fail the first round.
    std::memset(record, 0xAA, sizeof record);
    // Goes in as the room in the buffer, 1024, and comes back as the size of the record, 648.
    size_t length = sizeof record;
    ASSERT_EQ(sysctl(name, 4, record, &length, nullptr, 0), 0);
    EXPECT_EQ(length, 648u);
    int flags;
    std::memcpy(&flags, record + 32, sizeof flags);
    EXPECT_EQ((flags & 0x800) != 0, traced);
    // Any other query is refused.
    name[3] = getpid() + 1;
    EXPECT_EQ(sysctl(name, 4, record, &length, nullptr, 0), -1);
  }
  // The flag belongs to the process, not to this test, so it is put back for the tests that run
  // later.
  hostsim::macho::SetTracedFlag(false);
  EXPECT_EQ(hostsim::macho::FindImport(hostsim::macho::kSystemLibrary, "_malloc"), nullptr);
  // The library's name counts too: _floor is provided, but not under this one.
  EXPECT_EQ(hostsim::macho::FindImport("/usr/lib/libc++.1.dylib", "_floor"), nullptr);
}

// Global because the exit functions are plain function pointers, and a lambda that captures
// something does not convert to one.
std::vector<int> exit_order;

TEST(MachOImportsTest, ExitFunctionsOfOneImageRunLatestFirst) {
  const auto atexit = Import<AtexitFunction>("___cxa_atexit");
  ASSERT_NE(atexit, nullptr);
  // The address of each variable serves as an image's identity; the values are not used.
  static int image = 0;
  static int other_image = 0;
  exit_order.clear();
  const auto note = [](void* value) { exit_order.push_back(*static_cast<int*>(value)); };
  static int first = 1, second = 2, other = 3;
  atexit(note, &first, &image);
  // Registered between the two functions of `image`, so a run that ignored the image would put 3
  // into the order.
  atexit(note, &other, &other_image);
  atexit(note, &second, &image);
  hostsim::macho::RunExitFunctions(&image);
  EXPECT_EQ(exit_order, (std::vector<int>{2, 1}));
  // A second run adds nothing: the functions were dropped from the register when they ran.
  hostsim::macho::RunExitFunctions(&image);
  EXPECT_EQ(exit_order, (std::vector<int>{2, 1}));
  hostsim::macho::RunExitFunctions(&other_image);
  EXPECT_EQ(exit_order, (std::vector<int>{2, 1, 3}));
}

TEST(MachOImportsDeathTest, TheLazyBinderStopsTheHostLoudly) {
  const auto binder = Import<void (*)()>("dyld_stub_binder");
  ASSERT_NE(binder, nullptr);
  // The call runs in a child process, whose error output must match the text; the test process
  // itself lives on.
  EXPECT_DEATH(binder(), "dyld_stub_binder was called");
}

}  // namespace
}  // namespace kestrove_test
