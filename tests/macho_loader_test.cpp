// The stand-in host's own Mach-O loader: the real Kestrove.dylib is mapped,
// fixed up and started by it; damaged copies (signed again or not), other
// kinds of file and a Linux library are refused with their reason.
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "hostsim/macho/macho_image.h"
#include "hostsim/macho/macho_imports.h"
#include "hostsim/macho/macho_signature.h"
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
constexpr uint32_t kCodeSignature = 0x1D;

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

// The file offset of section `section` of segment `segment`.
size_t SectionAt(const Bytes& bytes, const char* segment, const char* section) {
  const size_t command = CommandAt(bytes, kSegment64, segment);
  for (uint32_t i = 0; i < U32At(bytes, command + 64); ++i) {
    const size_t at = command + 72 + 80 * i;
    if (std::strncmp(reinterpret_cast<const char*>(&bytes[at]), section, 16) == 0)
      return U32At(bytes, at + 48);
  }
  ADD_FAILURE() << "Kestrove.dylib has no section " << segment << "," << section;
  return 0;
}

// The address of a section, as the file gives it.
uint64_t SectionAddress(const Bytes& bytes, const char* segment, const char* section) {
  const size_t command = CommandAt(bytes, kSegment64, segment);
  for (uint32_t i = 0; i < U32At(bytes, command + 64); ++i) {
    const size_t at = command + 72 + 80 * i;
    if (std::strncmp(reinterpret_cast<const char*>(&bytes[at]), section, 16) == 0)
      return U64At(bytes, at + 32);
  }
  ADD_FAILURE() << "Kestrove.dylib has no section " << segment << "," << section;
  return 0;
}

hostsim::macho::SignatureRange SignatureOf(const Bytes& bytes) {
  const size_t command = CommandAt(bytes, kCodeSignature);
  return {U32At(bytes, command + 8), U32At(bytes, command + 12)};
}

// Hashes the damaged pages into the signature again, as an attacker with
// the build's tools would: only the cdhash still tells the copy apart.
void SignAgain(Bytes& bytes) {
  ASSERT_TRUE(hostsim::macho::SignPagesAgain(bytes, SignatureOf(bytes)));
}

// The file offset of the CodeDirectory's first page hash.
size_t FirstPageHashAt(const Bytes& bytes) {
  const auto big_endian = [&](size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
  };
  const size_t directory = SignatureOf(bytes).offset + big_endian(SignatureOf(bytes).offset + 16);
  return directory + big_endian(directory + 16);
}

struct Damage {
  const char* name;
  std::function<void(Bytes&)> apply;
  const char* message;
  // The copy is signed again and loaded by a host that takes any valid
  // signature: what refuses it is the structure check, not the cdhash.
  bool any_signature = false;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const Damage& damage, std::ostream* out) {
  *out << damage.name;
}

const Damage kDamages[] = {
    {"CutInTheLoadCommands", [](Bytes& bytes) { bytes.resize(0x100); }, "run past the end of the file"},
    {"CutInTheLinkEdit", [](Bytes& bytes) { bytes.resize(bytes.size() - 100); }, "segment __LINKEDIT"},
    {"BitFlippedInACommandSize", [](Bytes& bytes) { bytes[32 + 4] ^= 0x04; },
     "which does not fit the load commands"},
    {"BitFlippedInACommand", [](Bytes& bytes) { bytes[CommandAt(bytes, kSegment64, "__DATA")] ^= 0x01; },
     "asks for load command 0x18, which the loader does not handle"},
    {"SegmentMovedPastTheEnd",
     [](Bytes& bytes) { PutU64(bytes, CommandAt(bytes, kSegment64, "__DATA") + 40, bytes.size()); },
     "segment __DATA (file 0x"},
    {"UnknownImport",
     [](Bytes& bytes) {
       const auto [offset, size] = StreamOf(bytes, 3);
       auto* const stream = reinterpret_cast<char*>(&bytes[offset]);
       char* const name = static_cast<char*>(memmem(stream, size, "_fmod", 6));
       ASSERT_NE(name, nullptr);
       name[4] = 'e';
       SignAgain(bytes);
     },
     "imports _fmoe from /usr/lib/libSystem.B.dylib, which the host does not provide", true},
    {"RebaseOutOfRange",
     [](Bytes& bytes) {
       const auto [offset, size] = StreamOf(bytes, 0);
       // Pointer type; segment 1 (__DATA) at 0x2000, past its 0x1000 bytes; one rebase; done.
       const uint8_t stream[] = {0x11, 0x21, 0x80, 0x40, 0x51, 0x00};
       ASSERT_GE(size, sizeof stream);
       std::memset(&bytes[offset], 0, size);
       std::memcpy(&bytes[offset], stream, sizeof stream);
     },
     "a rebase at __DATA+0x2000 lies outside the segment"},
    {"UniversalFile", [](Bytes& bytes) { PutU32(bytes, 0, 0xBEBAFECA); }, "a universal (fat) file"},
    {"AnotherCpu", [](Bytes& bytes) { PutU32(bytes, 4, 0x0100000C); },
     "built for CPU type 0x100000c, not x86-64"},
    {"ChainedFixups", [](Bytes& bytes) { PutU32(bytes, CommandAt(bytes, kDyldInfoOnly), 0x80000034); },
     "chained fixups"},
    {"ThreadLocalVariables", [](Bytes& bytes) { PutU32(bytes, 24, U32At(bytes, 24) | 0x800000); },
     "thread-local variables"},
    // __TEXT grown a page into __DATA, wherever the two sit in this build.
    {"OverlappingSegments",
     [](Bytes& bytes) {
       const size_t text = CommandAt(bytes, kSegment64, "__TEXT");
       const size_t data = CommandAt(bytes, kSegment64, "__DATA");
       PutU64(bytes, text + 32, U64At(bytes, data + 24) - U64At(bytes, text + 24) + 0x1000);
     },
     "segments __TEXT and __DATA overlap"},
    {"WritableCode", [](Bytes& bytes) { PutU32(bytes, CommandAt(bytes, kSegment64, "__TEXT") + 60, 7); },
     "segment __TEXT is writable and executable at once"},
    // What the code signature catches: any changed page, and the signature's own damage.
    {"BitFlippedInTheCode",
     [](Bytes& bytes) { bytes[SectionAt(bytes, "__TEXT", "__text") + 0x1234] ^= 0x10; },
     "does not match its code signature"},
    {"BitFlippedInTheData", [](Bytes& bytes) { bytes[SectionAt(bytes, "__DATA", "__data") + 4] ^= 0x01; },
     "does not match its code signature"},
    {"BitFlippedInTheCodeDirectory", [](Bytes& bytes) { bytes[FirstPageHashAt(bytes) + 5] ^= 0x40; },
     "page 0 does not match its code signature"},
    // Four bytes lie between the SuperBlob's index and its CodeDirectory, held by neither.
    {"BitFlippedBetweenTheSignaturesBlobs",
     [](Bytes& bytes) { bytes[SignatureOf(bytes).offset + 22] ^= 0x08; },
     "the code signature holds a byte outside its blobs (at 0x16)"},
    // The offset's lowest set bit flipped moves the signature earlier, wherever it sits in this build.
    {"BitFlippedInTheSignatureOffset",
     [](Bytes& bytes) {
       const size_t offset_at = CommandAt(bytes, kCodeSignature) + 8;
       const uint32_t offset = U32At(bytes, offset_at);
       PutU32(bytes, offset_at, offset & (offset - 1));
     },
     "past its code signature"},
    // A SuperBlob shorter than its own header once read its slots past the file.
    {"SuperBlobShorterThanItsHeader",
     [](Bytes& bytes) {
       const size_t length_at = SignatureOf(bytes).offset + 4;
       bytes[length_at] = bytes[length_at + 1] = bytes[length_at + 2] = 0;
       bytes[length_at + 3] = 8;
     },
     "the code signature's SuperBlob runs past the signature"},
    // The signature command dropped, and the file cut where the signature began.
    {"Unsigned",
     [](Bytes& bytes) {
       const hostsim::macho::SignatureRange signature = SignatureOf(bytes);
       ASSERT_EQ(CommandAt(bytes, kCodeSignature), 32 + U32At(bytes, 20) - 16)
           << "LC_CODE_SIGNATURE is not the last command";
       PutU32(bytes, 16, U32At(bytes, 16) - 1);
       PutU32(bytes, 20, U32At(bytes, 20) - 16);
       const size_t link_edit = CommandAt(bytes, kSegment64, "__LINKEDIT");
       PutU64(bytes, link_edit + 48, signature.offset - U64At(bytes, link_edit + 40));
       bytes.resize(signature.offset);
     },
     "the file is not signed"},
    {"SignedAgainAfterADamage",
     [](Bytes& bytes) {
       bytes[SectionAt(bytes, "__TEXT", "__text") + 0x1234] ^= 0x10;
       SignAgain(bytes);
     },
     "is not the one recorded"},
    // What the structure checks catch in a copy signed again.
    {"InitializerOutsideTheText",
     [](Bytes& bytes) {
       PutU64(bytes, SectionAt(bytes, "__DATA", "__mod_init_func"),
              SectionAddress(bytes, "__TEXT", "__cstring"));
       SignAgain(bytes);
     },
     "points outside __TEXT,__text", true},
    {"BindSlotInTheText",
     [](Bytes& bytes) {
       const auto [offset, size] = StreamOf(bytes, 1);
       auto* const placed = static_cast<uint8_t*>(std::memchr(&bytes[offset], 0x71, size));
       ASSERT_NE(placed, nullptr);
       *placed = 0x70;
       SignAgain(bytes);
     },
     "a bind at __TEXT+0x0 is in a segment that is not writable", true},
    {"BindSlotOutsideItsPointers",
     [](Bytes& bytes) {
       const auto [offset, size] = StreamOf(bytes, 1);
       auto* const placed = static_cast<uint8_t*>(std::memchr(&bytes[offset], 0x71, size));
       ASSERT_NE(placed, nullptr);
       placed[1] = 0x10;
       SignAgain(bytes);
     },
     "the bind of dyld_stub_binder at __DATA+0x10 lies in no non-lazy symbol pointer section", true},
    {"ExecutableLinkEdit",
     [](Bytes& bytes) {
       PutU32(bytes, CommandAt(bytes, kSegment64, "__LINKEDIT") + 60, 5);
       SignAgain(bytes);
     },
     "segment __LINKEDIT is executable, and only __TEXT may be", true},
    {"BigEndian32BitFile", [](Bytes& bytes) { PutU32(bytes, 0, 0xCEFAEDFE); },
     "a 32-bit big-endian Mach-O file"},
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
  EXPECT_FALSE(image.Map(ReadBytes(HOST_PROBE_PLUGIN), "_c4d_main", {}, &error));
  EXPECT_EQ(error, "an ELF file, not a Mach-O dylib");
  EXPECT_FALSE(image.IsMapped());
}

class DamagedDylibTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedDylibTest, IsRefusedWithItsReason) {
  Bytes bytes = ReadBytes(PluginPath());
  ASSERT_GT(bytes.size(), 0x1000u);
  GetParam().apply(bytes);
  const fs::path path = fs::temp_directory_path() /
                        ("kestrove-damaged-" + std::to_string(getpid()) + "-" + GetParam().name + ".dylib");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  hostsim::HostOptions options;
  options.code_directory_hash = RecordedCodeDirectoryHash();
  ASSERT_FALSE(options.code_directory_hash.empty()) << "the suite runs with KESTROVE_TEST_PLUGIN_CDHASH";
  if (GetParam().any_signature) options.code_directory_hash.clear();
  hostsim::Host host(options);
  std::string error;
  EXPECT_FALSE(host.OpenLibrary(path, &error));
  fs::remove(path);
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
