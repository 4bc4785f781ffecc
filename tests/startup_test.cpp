// Loading, starting and ending the plug-in through its entry point, the
// registration of the tag type, and the life of a tag instance.
#if defined(_WIN32)
#include <windows.h>
#else
#include <elf.h>
#endif
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/support/plugin_host.h"

namespace kestrove_test {
namespace {

namespace fs = std::filesystem;
using hostsim::FaultPoint;

// A private copy of the installed plug-in: the library in folder, and its
// resources where the test wants them.
class StagedPlugin {
 public:
  // The process id and the test's name together keep folders apart when several test processes run
  // at once.
  StagedPlugin()
      : root_(fs::temp_directory_path() / ("kestrove-" + std::to_string(getpid()) + "-" + Name())) {
    // A folder left by an earlier process with the same id would mix its files into this test;
    // removing a path that does not exist is no error.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~StagedPlugin() { fs::remove_all(root_); }

  const fs::path& root() const { return root_; }
  // Makes the folder first, because copy_file does not create missing parents. The copy keeps the
  // installed file name, and the returned path is what OpenStaged takes.
  fs::path Library(const fs::path& folder) const {
    fs::create_directories(root_ / folder);
    fs::path library = root_ / folder / PluginPath().filename();
    fs::copy_file(PluginPath(), library, fs::copy_options::overwrite_existing);
    return library;
  }
  // Copies the contents of the installed res folder, not the folder itself, so the caller names
  // the target in full: "Kestrove/res" puts them in a res folder beside a library staged in
  // "Kestrove". Without the icon, only the copy loses kestrove.png.
  void Resources(const fs::path& folder, bool with_icon = true) const {
    fs::create_directories(root_ / folder);
    fs::copy(PluginPath().parent_path() / "res", root_ / folder, fs::copy_options::recursive);
    if (!with_icon) fs::remove(root_ / folder / "kestrove.png");
  }

 private:
  // GoogleTest has a current test only while one runs, so a StagedPlugin has to be created inside
  // a test, not as a global.
  static std::string Name() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }
  fs::path root_;
};

// Adds a second host for tests that open a staged copy, apart from the one host() returns. Helpers
// such as ConsoleLines are not given that second host, so the staged tests read its effects
// directly.
class StartupTest : public PluginHostTest {
 protected:
  // Opens the library without loading it: the caller sends Load itself and can arm faults or place
  // resources in between. A second call replaces the earlier host.
  bool OpenStaged(const fs::path& library, hostsim::HostOptions options = {}) {
    host_for_staged_ = std::make_unique<hostsim::Host>(options);
    return host_for_staged_->OpenLibrary(library);
  }
  size_t ResourceFrees(hostsim::Host& h) const { return h.effects().Count<hostsim::ResourceFreed>(); }
  // Destroyed with the fixture, so after a StagedPlugin local to the test body has removed its
  // folder. The staged tests therefore call Shutdown themselves before they check for leftover
  // blocks.
  std::unique_ptr<hostsim::Host> host_for_staged_;
};

TEST_F(StartupTest, EntryPointAnswersEachAction) {
  ASSERT_TRUE(OpenAndLoad());
  struct Case {
    int32_t action;
    int32_t answer;
  };
  // The query answers 5, while the numbers tried around the known actions, zero and a negative one
  // included, must answer -1 and leave the later start unharmed.
  for (Case c : {Case{HOST_ACTION_QUERY, 5}, Case{0, -1}, Case{5, -1}, Case{7, -1}, Case{-1, -1}}) {
    EXPECT_EQ(host().CallEntry(c.action), c.answer) << "action " << c.action;
  }
  EXPECT_EQ(host().PluginMessage(HOST_PLUGIN_MESSAGE_NONE), HOST_ANSWER_TRUE);
  EXPECT_EQ(host().PluginMessage(2), HOST_ANSWER_UNKNOWN);
  // Has to come before Start, which fails when the resources are not loaded.
  EXPECT_EQ(host().PluginMessage(HOST_PLUGIN_MESSAGE_LOAD_RESOURCE), HOST_ANSWER_TRUE);
  EXPECT_EQ(host().Start(), HOST_ANSWER_TRUE);
  // Compares the whole list, so a line printed by one of the earlier calls would fail here too.
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"Kestrove initialized."});
  EXPECT_EQ(host().End(), HOST_ANSWER_TRUE);
}

struct VersionCase {
  // Becomes the suffix of the test's name, where GoogleTest takes only letters, digits and
  // underscores.
  const char* name;
  int32_t version;
  int32_t answer;
};

void PrintTo(const VersionCase& test_case, std::ostream* os) {
  *os << test_case.version;
}

#if defined(HOST_FLAVOUR_WINDOWS)
const VersionCase kVersionCases[] = {{"OneBelowTheFlavours", 16048, HOST_ANSWER_REFUSED},
                                     {"TheFlavoursOwn", 16049, HOST_ANSWER_TRUE},
                                     {"ALaterOne", 17000, HOST_ANSWER_TRUE}};
#else
const VersionCase kVersionCases[] = {{"OneBelowTheFlavours", 15999, HOST_ANSWER_REFUSED},
                                     {"TheFlavoursOwn", 16000, HOST_ANSWER_TRUE},
                                     {"ALaterOne", 16049, HOST_ANSWER_TRUE}};
#endif

class InterfaceVersionTest : public StartupTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(InterfaceVersionTest, FirstLoadChecksTheInterfaceVersionOfTheFlavour) {
  hostsim::HostOptions options;
  options.interface_version = GetParam().version;
  // OpenAndLoad gives a bool, so the expected answer is turned into one: true for
  // HOST_ANSWER_TRUE, false for a refusal.
  EXPECT_EQ(OpenAndLoad(options), GetParam().answer == HOST_ANSWER_TRUE);
  // Sent after a refused load as well, so the entry point has to cope with an end that follows no
  // successful load.
  host().End();
}

INSTANTIATE_TEST_SUITE_P(Versions, InterfaceVersionTest, testing::ValuesIn(kVersionCases),
                         [](const testing::TestParamInfo<VersionCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(StartupTest, FirstLoadWithoutTheLibraryPathIsRefused) {
  hostsim::HostOptions options;
  options.pass_library_path = false;
  EXPECT_FALSE(OpenAndLoad(options));
  host().End();
}

// Loads are counted. StartPlugin makes the first and the test the second, so the first End takes
// the count from 2 to 1 and frees nothing, and the second takes it to 0 and releases the resource
// and the blocks.
TEST_F(StartupTest, OnlyTheEndThatBalancesTheLastLoadReleases) {
  StartPlugin();
  EXPECT_EQ(host().Load(), HOST_ANSWER_TRUE);
  size_t blocks = host().allocator().LiveCount();
  // Without a live block here, the later comparisons of the count would prove nothing.
  EXPECT_GT(blocks, 0u);
  EXPECT_EQ(host().End(), HOST_ANSWER_TRUE);
  EXPECT_EQ(ResourceFrees(host()), 0u);
  EXPECT_EQ(host().allocator().LiveCount(), blocks);
  EXPECT_EQ(host().End(), HOST_ANSWER_TRUE);
  // Stops the test when nothing was freed, since the next line reads element 0.
  ASSERT_EQ(ResourceFrees(host()), 1u);
  EXPECT_EQ(host().effects().Of<hostsim::ResourceFreed>()[0].value, 1);
  EXPECT_EQ(host().allocator().LiveCount(), 0u);
}

TEST_F(StartupTest, ResourceFolderIsResBesideTheLibraryAndLoadsOnce) {
  StagedPlugin staged;
  ASSERT_TRUE(OpenStaged(staged.Library("Kestrove")));
  hostsim::Host& h = *host_for_staged_;
  ASSERT_EQ(h.Load(), HOST_ANSWER_TRUE);
  // This first attempt fails and the failure is remembered: the folder staged next would satisfy a
  // second attempt, yet the answer stays the same.
  EXPECT_EQ(h.PluginMessage(HOST_PLUGIN_MESSAGE_LOAD_RESOURCE), HOST_ANSWER_UNKNOWN) << "no res folder yet";
  staged.Resources("Kestrove/res");
  EXPECT_EQ(h.PluginMessage(HOST_PLUGIN_MESSAGE_LOAD_RESOURCE), HOST_ANSWER_UNKNOWN) << "no second attempt";
  // Start depends on the resources, so the failed attempt above makes it fail and print the error
  // line.
  EXPECT_EQ(h.Start(), HOST_ANSWER_FALSE);
  EXPECT_EQ(h.effects().Of<hostsim::ConsoleLine>().back().text, "Error initializing Kestrove.");
  // A failed start must still leave nothing allocated once the host has shut down.
  h.Shutdown();
  EXPECT_EQ(h.allocator().LiveCount(), 0u);
  EXPECT_FALSE(h.HasBreach());
}

TEST_F(StartupTest, LibraryInAFolderOfTheStartupFolderUsesTheModulesResources) {
  StagedPlugin staged;
  hostsim::HostOptions options;
  options.startup_folder = staged.root();
  ASSERT_TRUE(OpenStaged(staged.Library("plugins"), options));
  // No res folder is staged beside the library in "plugins", so a successful load of the resources
  // has to come from this folder, named after the library file without its extension.
  staged.Resources("resource/modules/" + PluginPath().stem().string());
  hostsim::Host& h = *host_for_staged_;
  ASSERT_EQ(h.Load(), HOST_ANSWER_TRUE);
  EXPECT_EQ(h.PluginMessage(HOST_PLUGIN_MESSAGE_LOAD_RESOURCE), HOST_ANSWER_TRUE);
  EXPECT_EQ(h.Start(), HOST_ANSWER_TRUE);
  h.Shutdown();
  EXPECT_EQ(h.allocator().LiveCount(), 0u);
  EXPECT_FALSE(h.HasBreach());
}

TEST_F(StartupTest, WithoutMemoryForThePathTheResourceFolderIsTheRelativeRes) {
  StagedPlugin staged;
  staged.Resources("res");
  fs::path previous = fs::current_path();
  // A relative "res" is resolved against the current folder, so the test moves to the one that
  // holds the staged copy. The library itself is opened from its installed place.
  fs::current_path(staged.root());
  ASSERT_TRUE(OpenStaged(PluginPath()));
  hostsim::Host& h = *host_for_staged_;
  // Armed after the library is opened and before Load, so that the failing allocation falls into
  // Load, which must still answer true.
  h.faults().Arm(FaultPoint::kAllocation, 1);
  EXPECT_EQ(h.Load(), HOST_ANSWER_TRUE);
  EXPECT_EQ(h.PluginMessage(HOST_PLUGIN_MESSAGE_LOAD_RESOURCE), HOST_ANSWER_TRUE);
  // The current folder belongs to the whole process, so it is put back before the staged root is
  // removed and other tests run.
  fs::current_path(previous);
  h.Shutdown();
  EXPECT_EQ(h.allocator().LiveCount(), 0u);
  EXPECT_FALSE(h.HasBreach());
}

TEST_F(StartupTest, RegistersTheTagTypeWithItsRecordAndIcon) {
  StartPlugin();
  const hostsim::RegisteredPlugin* plugin = host().FindPlugin(KESTROVE_PLUGIN_ID);
  // Asserted rather than expected, because the checks below read through the pointer.
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->name, "Kestrove");
  EXPECT_EQ(plugin->version, HOST_API_VERSION);
  EXPECT_EQ(plugin->record.info_flags, 9);
  EXPECT_EQ(plugin->record.level, 0);
  EXPECT_NE(plugin->record.allocate, nullptr);
  EXPECT_NE(plugin->record.release, nullptr);
  ASSERT_TRUE(plugin->icon.has_value());
  EXPECT_EQ(plugin->icon->image.width, 32);
  EXPECT_EQ(plugin->icon->scale, 1.0);
  // An assertion ends the test at the first non-zero byte, which avoids one failure message per
  // byte.
  for (unsigned char byte : plugin->record.reserved) ASSERT_EQ(byte, 0);
  EXPECT_EQ(host().LivePluginObjects().bitmaps, 0u) << "the icon bitmap is freed after registering";
}

// A missing icon is no error: the resources load, Start answers true and the usual line is
// printed, but the registered type carries no icon.
TEST_F(StartupTest, WithoutTheIconTheTagTypeRegistersWithoutOne) {
  StagedPlugin staged;
  staged.Resources("Kestrove/res", /*with_icon=*/false);
  ASSERT_TRUE(OpenStaged(staged.Library("Kestrove")));
  hostsim::Host& h = *host_for_staged_;
  ASSERT_EQ(h.Load(), HOST_ANSWER_TRUE);
  ASSERT_EQ(h.PluginMessage(HOST_PLUGIN_MESSAGE_LOAD_RESOURCE), HOST_ANSWER_TRUE);
  EXPECT_EQ(h.Start(), HOST_ANSWER_TRUE);
  ASSERT_NE(h.FindPlugin(KESTROVE_PLUGIN_ID), nullptr);
  EXPECT_FALSE(h.FindPlugin(KESTROVE_PLUGIN_ID)->icon.has_value());
  EXPECT_EQ(h.effects().Of<hostsim::ConsoleLine>().back().text, "Kestrove initialized.");
  h.Shutdown();
  EXPECT_EQ(h.allocator().LiveCount(), 0u);
  EXPECT_EQ(h.LivePluginObjects().Total(), 0u);
}

// What the host withholds at start. The two cases change one thing apiece: the first lacks the
// description library but would accept a registration, the second has the library and refuses the
// registration.
struct RefusedStartCase {
  const char* name;
  bool provide_description_library;
  bool refuse_registrations;
};

void PrintTo(const RefusedStartCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

class RefusedStartTest : public StartupTest, public testing::WithParamInterface<RefusedStartCase> {};

TEST_P(RefusedStartTest, ARefusedDescriptionOrRegistrationRegistersNothing) {
  hostsim::HostOptions options;
  options.provide_description_library = GetParam().provide_description_library;
  options.refuse_registrations = GetParam().refuse_registrations;
  ASSERT_TRUE(OpenAndLoad(options));
  // Load and resources must succeed first, so that the failure below can only come from Start.
  ASSERT_EQ(host().PluginMessage(HOST_PLUGIN_MESSAGE_LOAD_RESOURCE), HOST_ANSWER_TRUE);
  EXPECT_EQ(host().Start(), HOST_ANSWER_FALSE);
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"Error initializing Kestrove."});
  EXPECT_EQ(host().FindPlugin(KESTROVE_PLUGIN_ID), nullptr);
  host().End();
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedStartTest,
                         testing::Values(RefusedStartCase{"NoDescriptionLibrary", false, false},
                                         RefusedStartCase{"RegistrationRefused", true, true}),
                         [](const testing::TestParamInfo<RefusedStartCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(StartupTest, ANewTagIsInitialisedWithAnEmptyState) {
  StartPlugin();
  const size_t started_blocks = host().allocator().LiveCount();
  document = host().CreateDocument("Scene");
  cube = host().CreateObject(document, "Cube");
  tag = host().CreateTag(cube, KESTROVE_PLUGIN_ID);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(host().IntParameter(tag, KESTROVE_START_HIDDEN), 0);
  EXPECT_EQ(host().IntParameter(tag, KESTROVE_FRAME), 0);
  // The new tag takes one block of the host's memory, its instance, and
  // nothing else: no storage for frames or listed objects yet.
  EXPECT_EQ(host().allocator().LiveCount(), started_blocks + 1)
      << testing::PrintToString(host().allocator().LiveBlockTexts());
  EXPECT_TRUE(host().allocator().Holds(host().TagInstance(tag)));
  EXPECT_TRUE(SavedFrames(tag).empty());
  // The start state it knows is the parameter's: an evaluation takes nothing over.
  host().effects().Clear();
  EvaluateAt(0);
  EXPECT_TRUE(host().effects().all().empty()) << testing::PrintToString(host().effects().all());
  EXPECT_FALSE(ResetsSelectionAtNextBuild());
}

TEST_F(StartupTest, AnAllocatorWithoutMemoryGivesTheHostNoTag) {
  // The plug-in starts before the fault is armed, so its own start allocations succeed and the
  // failure hits the creation of the tag.
  StartPlugin();
  document = host().CreateDocument("Scene");
  cube = host().CreateObject(document, "Cube");
  host().faults().Arm(FaultPoint::kAllocation, 1);
  EXPECT_EQ(host().CreateTag(cube, KESTROVE_PLUGIN_ID), nullptr);
  EXPECT_EQ(host().LiveTagInstances(), 0u);
}

TEST_F(StartupTest, ReleasingATagReturnsItsListsAndItself) {
  StartScene();
  size_t before_tag = host().allocator().LiveCount() - 1;
  HostNode* bare = host().CreateTag(cube, KESTROVE_PLUGIN_ID);
  host().DeleteNode(bare);
  EXPECT_EQ(host().allocator().LiveCount(), before_tag + 1);

  AddFrame(10);
  AddFrame(20);
  HostNode* sphere = host().CreateObject(document, "Sphere");
  host().SetIncludeList(tag, {sphere});
  EvaluateAt(0);
  EXPECT_EQ(host().allocator().LiveCount(), before_tag + 4)
      << "the instance, its frames, its listed objects and their plan";
  host().DeleteNode(tag);
  EXPECT_EQ(host().allocator().LiveCount(), before_tag);
}

// The default answers a user would notice if they changed: the tag goes onto
// an object, its parameters stay enabled and the host keeps them in the
// tag's container, and the tag runs in the host's own execution pass.
TEST_F(StartupTest, DefaultEntriesLetTheTagBeAttachedEditedAndExecuted) {
  StartScene();
  const HostTagRecord& record = host().FindPlugin(KESTROVE_PLUGIN_ID)->record;
  void* instance = host().TagInstance(tag);
  int32_t flags = 0;
  // These calls go straight to the registered functions, past the host. Several arguments are
  // null, so the entries have to answer without reading them.
  EXPECT_EQ(record.can_insert_into(instance, tag, cube), 1);
  EXPECT_EQ(record.get_enabling(instance, tag, nullptr, 0), 1);
  EXPECT_EQ(record.get_parameter(instance, tag, nullptr, nullptr, &flags), 0);
  EXPECT_EQ(record.set_parameter(instance, tag, nullptr, nullptr, &flags), 0);
  EXPECT_EQ(record.add_to_execution(instance, tag, nullptr), 0);
}

#if defined(_WIN32)
// The names in a PE image's export directory; an export without a name
// counts as "ordinal".
std::vector<std::string> ExportedNames(const std::vector<char>& bytes) {
  // Problems come back as a single text in the list, so the comparison in the test fails and shows
  // the reason.
  if (bytes.size() < sizeof(IMAGE_DOS_HEADER)) return {"not a PE image"};
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
  // The offset of the NT headers is signed, so a negative one is turned away before the cast to
  // size_t would make it huge.
  if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew < 0 ||
      bytes.size() < static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS64)) {
    return {"not a PE image"};
  }
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(bytes.data() + dos->e_lfanew);
  // The 32-bit format lays out its optional header differently, so reading the data directory
  // through the 64-bit struct would be wrong for it.
  if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
    return {"not a PE32+ image"};
  }
  const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
  // Turns an address in the loaded image into a pointer into the file's bytes. For a section at
  // address 0x1000 with raw data at 0x400, address 0x1010 becomes file offset 0x410. An address
  // outside the sections gives null.
  const auto at = [&](DWORD address) -> const char* {
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
      const IMAGE_SECTION_HEADER& section = sections[i];
      if (address >= section.VirtualAddress && address < section.VirtualAddress + section.Misc.VirtualSize) {
        return bytes.data() + (address - section.VirtualAddress + section.PointerToRawData);
      }
    }
    return nullptr;
  };
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  const auto* table = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(at(directory.VirtualAddress));
  if (directory.Size == 0 || table == nullptr) return {};
  const auto* names = reinterpret_cast<const DWORD*>(at(table->AddressOfNames));
  std::vector<std::string> exports;
  for (DWORD i = 0; i < table->NumberOfNames; ++i) exports.push_back(at(names[i]));
  // Functions beyond the number of names count as nameless: 3 functions with 1 name give that name
  // and two entries "ordinal".
  for (DWORD i = table->NumberOfNames; i < table->NumberOfFunctions; ++i) exports.push_back("ordinal");
  return exports;
}
#else
// The names in a Mach-O dylib's export trie, their leading underscore
// dropped; the trie of the dyld info, as the dylib suite's library has it.
std::vector<std::string> MachOExportedNames(const std::vector<char>& bytes) {
  // Copies the bytes, since an offset in the file need not be aligned for a uint32_t. A read past
  // the end gives 0.
  const auto u32 = [&](size_t at) {
    uint32_t value = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
    return value;
  };
  size_t trie = 0;
  size_t trie_size = 0;
  // Load commands follow the 32-byte header, whose field at offset 16 holds their number. The
  // second field of a command is its size, which leads to the next one.
  for (size_t i = 0, at = 32; i < u32(16) && at < bytes.size(); ++i, at += u32(at + 4)) {
    // In the dyld info command the export trie's file offset and size are at bytes 40 and 44.
    if (u32(at) == 0x80000022) trie = u32(at + 40), trie_size = u32(at + 44);
  }
  if (trie == 0 || trie + trie_size > bytes.size()) return {"no export trie"};
  // Reads a ULEB128 number and moves the position past it. Seven bits come from a byte, lowest
  // first, and a set high bit means more follow: 0x80 0x01 gives 0 + (1 << 7) = 128.
  const auto uleb = [&](size_t* at) {
    uint64_t value = 0;
    for (unsigned shift = 0; *at < trie + trie_size && shift < 64; shift += 7) {
      const auto byte = static_cast<uint8_t>(bytes[(*at)++]);
      value |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) break;
    }
    return value;
  };
  std::vector<std::string> exports;
  // Nodes still to visit, with the text collected on the way to them. The walk starts at the root
  // with an empty prefix and takes the newest entry first.
  std::vector<std::pair<size_t, std::string> > pending{{trie, ""}};
  while (!pending.empty() && exports.size() < 100) {
    auto [at, prefix] = pending.back();
    pending.pop_back();
    const uint64_t terminal = uleb(&at);
    // A non-zero size marks the end of an exported name: "_c4d_main" is stored as "c4d_main". The
    // test for an empty prefix matters because substr(1) on an empty string throws.
    if (terminal != 0) exports.push_back(prefix.substr(prefix.empty() ? 0 : 1));
    // Steps over the export's own data to the count of children, which is there for nodes with and
    // without a name.
    at += terminal;
    if (at >= trie + trie_size) continue;
    const auto children = static_cast<uint8_t>(bytes[at++]);
    for (uint8_t c = 0; c < children && at < trie + trie_size; ++c) {
      // An edge is a zero-terminated label followed by the child's offset from the start of the
      // trie. The bounded length keeps an unterminated label from running past the trie.
      std::string label(bytes.data() + at, strnlen(bytes.data() + at, trie + trie_size - at));
      at += label.size() + 1;
      pending.push_back({trie + uleb(&at), prefix + label});
    }
  }
  return exports;
}

// The defined global symbols of an ELF image's dynamic symbol table.
std::vector<std::string> ExportedNames(const std::vector<char>& bytes) {
  // Builds other than Windows meet both formats, so a 64-bit Mach-O image is recognised by its
  // first four bytes before the file is taken for ELF.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "\xcf\xfa\xed\xfe", 4) == 0)
    return MachOExportedNames(bytes);
  if (bytes.size() < sizeof(Elf64_Ehdr)) return {"not an ELF image"};
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + header->e_shoff);
  std::vector<std::string> exports;
  for (int i = 0; i < header->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNSYM) continue;
    // The symbol table's sh_link is the index of the section with its strings; st_name is an
    // offset into that section.
    const char* names = bytes.data() + sections[sections[i].sh_link].sh_offset;
    const auto* symbols = reinterpret_cast<const Elf64_Sym*>(bytes.data() + sections[i].sh_offset);
    for (size_t k = 0; k < sections[i].sh_size / sizeof(Elf64_Sym); ++k) {
      bool global = ELF64_ST_BIND(symbols[k].st_info) != STB_LOCAL;
      // Undefined symbols are imports and are left out. Weak symbols count as exports, since only
      // local binding is excluded.
      if (global && symbols[k].st_shndx != SHN_UNDEF) exports.push_back(names + symbols[k].st_name);
    }
  }
  return exports;
}
#endif

// Outside its instances the plug-in keeps only what its entry point sets
// up: its global data is read-only between calls of the entry point, and a
// write there, as from a hook that kept state in a global, stops the host
// with a message that names the library.
TEST_F(StartupTest, GlobalDataIsReadOnlyBetweenCallsOfTheEntryPoint) {
  StartPlugin();
  const std::vector<hostsim::DataPages>& pages = host().ProtectedGlobalData();
  ASSERT_FALSE(pages.empty());
  // Volatile makes the compiler keep the read and the write of the self-assignment below, which it
  // could otherwise drop as having no effect.
  volatile char* data = reinterpret_cast<volatile char*>(pages.front().begin);
  // The value stays the same, so it is the write itself that must stop the host. GoogleTest runs
  // the statement in a child process, and this one goes on.
  EXPECT_DEATH(*data = *data, "kestrove host: .*" + PluginPath().filename().string() +
                                  " wrote to its global data at 0x.+ outside a call of its entry point");
}

// The library shows the host its entry point and nothing else.
TEST_F(StartupTest, LibraryExportsOnlyTheEntryPoint) {
  // Binary mode keeps Windows from translating line ends, which would shift the offsets read from
  // the image.
  std::ifstream file(PluginPath(), std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(ExportedNames(bytes), std::vector<std::string>{"c4d_main"});
}

}  // namespace
}  // namespace kestrove_test
