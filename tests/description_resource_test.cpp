/*
 * Checks the two loaders in hostsim/resources, for description resources and for PNG images,
 * against the plug-in's own resource folder and against files built here. The real description is
 * compared with a table written out by hand, and the real icon by its size and two of its pixels.
 * Failure cases start from something valid, the real files or a small sample of header, layout and
 * strings, then damage one file in a temporary folder. The loaders must then return an error that
 * begins with the damaged file's path, and the table-driven cases also require an empty result.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hostsim/resources/description_resource.h"
#include "hostsim/resources/png_image.h"
#include "res/description/kestrove.h"

namespace {

namespace fs = std::filesystem;
using hostsim::DescriptionParseResult;
using hostsim::ParameterKind;

// The build passes this folder in as a macro. Tests read from it or copy it, and write only to
// their temporary folder.
const fs::path kRepositoryResources = KESTROVE_RESOURCE_FOLDER;

// Binary mode keeps line endings and zero bytes as they are, which the truncation lengths and the
// PNG bytes depend on. A file that cannot be opened gives an empty string, not an error.
std::string ReadBytes(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Replaces any earlier content. The stream is a temporary that closes at the end of its statement,
// so the bytes are in the file before a loader opens it.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Every test works in a folder of its own, removed when it ends.
class ResourceFolderTest : public ::testing::Test {
 protected:
  // The folder name joins suite, test and process id, so tests running side by side in several
  // processes do not share one. Parameterized names contain slashes, which would make nested
  // folders: "Table/MalformedResourceTest" with "FailsNamingFileAndLine/EmptyLayout" becomes
  // "Table_MalformedResourceTest_FailsNamingFileAndLine_EmptyLayout".
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    folder_ = fs::temp_directory_path() / ("kestrove_" + name + "_" + std::to_string(getpid()));
    // An interrupted run that had the same process id may have left files here; the cases for
    // missing files need an empty start.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

// ---- the plug-in's own res/ ----

struct ExpectedParameter {
  // Written as a number in the table below, not as the header's symbol, so renumbering a parameter
  // in the header fails the test.
  int32_t id;
  const char* symbol;
  ParameterKind kind;
  const char* label;
  // The id of the group that encloses the parameter in the layout.
  int32_t group_id;
};

TEST(RepositoryResources, DescriptionDeclaresEveryTagParameterWithKindLabelAndGroup) {
  const DescriptionParseResult result = hostsim::ParseDescriptionResource(kRepositoryResources, "kestrove");
  ASSERT_TRUE(result.ok) << result.error;
  const hostsim::DescriptionResource& resource = result.resource;
  EXPECT_EQ(resource.name, "kestrove");
  EXPECT_EQ(resource.container_symbol, "KESTROVE_DESCRIPTION");
  EXPECT_EQ(resource.container_id, KESTROVE_DESCRIPTION);

  // Groups are compared by position, and the expected order is not by id: 2003 comes before 2002.
  // The count is asserted first because the checks after it index the vector.
  ASSERT_EQ(resource.groups.size(), 4u);
  EXPECT_EQ(resource.groups[0].id, 2000);
  EXPECT_EQ(resource.groups[0].label, "Visibility");
  EXPECT_EQ(resource.groups[1].id, 2001);
  EXPECT_EQ(resource.groups[1].label, "Switch frames");
  EXPECT_EQ(resource.groups[2].id, 2003);
  EXPECT_EQ(resource.groups[2].label, "Pattern");
  EXPECT_EQ(resource.groups[3].id, 2002);
  EXPECT_EQ(resource.groups[3].label, "Keyframes");

  // Rows are matched to the parsed parameters by index, so a new parameter needs its row at the
  // same place as in the parsed order, not at the end.
  const std::vector<ExpectedParameter> expected = {
      {1008, "KESTROVE_START_HIDDEN", ParameterKind::kBoolean, "Start hidden", 2000},
      {1029, "KESTROVE_SWITCH", ParameterKind::kCycle, "Switch", 2000},
      {1030, "KESTROVE_SHOWN_AS", ParameterKind::kCycle, "Shown as", 2000},
      {1020, "KESTROVE_OBJECTS", ParameterKind::kIncludeList, "Objects", 2000},
      {1031, "KESTROVE_DELAY", ParameterKind::kInteger, "Delay per object", 2000},
      {1036, "KESTROVE_ORDER", ParameterKind::kCycle, "Order", 2000},
      {1032, "KESTROVE_OPPOSITE", ParameterKind::kIncludeList, "Opposite objects", 2000},
      {1009, "KESTROVE_FRAME", ParameterKind::kInteger, "Frame", 2001},
      {1010, "KESTROVE_ADD_FRAME", ParameterKind::kButton, "Add frame", 2001},
      {1012, "KESTROVE_ADD_CURRENT", ParameterKind::kButton, "Add current frame", 2001},
      {1013, "KESTROVE_FRAME_LIST", ParameterKind::kCycle, "Frames", 2001},
      {1011, "KESTROVE_REMOVE_FRAME", ParameterKind::kButton, "Remove frame", 2001},
      {1027, "KESTROVE_REMOVE_ALL", ParameterKind::kButton, "Remove all frames", 2001},
      {1033, "KESTROVE_PATTERN_KIND", ParameterKind::kCycle, "Pattern", 2003},
      {1021, "KESTROVE_PATTERN_FROM", ParameterKind::kInteger, "From", 2003},
      {1022, "KESTROVE_PATTERN_TO", ParameterKind::kInteger, "To", 2003},
      {1023, "KESTROVE_PATTERN_STEP", ParameterKind::kInteger, "Every", 2003},
      {1034, "KESTROVE_PATTERN_SEED", ParameterKind::kInteger, "Seed", 2003},
      {1035, "KESTROVE_PATTERN_MIN_GAP", ParameterKind::kInteger, "Shortest gap", 2003},
      {1024, "KESTROVE_ADD_PATTERN", ParameterKind::kButton, "Add frames", 2003},
      {1025, "KESTROVE_SHIFT_BY", ParameterKind::kInteger, "Shift by", 2003},
      {1026, "KESTROVE_SHIFT_FRAMES", ParameterKind::kButton, "Shift frames", 2003},
      {1014, "KESTROVE_CONVERT", ParameterKind::kButton, "Convert to keyframes", 2002},
      {1028, "KESTROVE_BAKE_OBJECTS", ParameterKind::kBoolean, "Bake the objects too", 2002},
  };
  ASSERT_EQ(resource.parameters.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const hostsim::DescriptionParameter& parameter = resource.parameters[i];
    SCOPED_TRACE(expected[i].symbol);
    EXPECT_EQ(parameter.id, expected[i].id);
    EXPECT_EQ(parameter.symbol, expected[i].symbol);
    EXPECT_EQ(parameter.kind, expected[i].kind);
    EXPECT_EQ(parameter.label, expected[i].label);
    EXPECT_EQ(parameter.group_id, expected[i].group_id);
    // The symbol map must agree with the parameter list. A symbol missing from the map makes at()
    // throw, which gtest reports as a failure of this test.
    EXPECT_EQ(resource.symbols.at(parameter.symbol), parameter.id);
  }
  // The limits of each integer, in the order above.
  const std::vector<std::pair<int32_t, int32_t>> limits = {
      {-10000, 10000}, {-1000000, 1000000}, {-1000000, 1000000}, {-1000000, 1000000},
      {1, 1000000},    {0, 2147483647},     {1, 100000},         {-1000000, 1000000}};
  // Collected in parameter order, so the eight pairs above belong to Delay per object, Frame,
  // From, To, Every, Seed, Shortest gap and Shift by.
  std::vector<std::pair<int32_t, int32_t>> declared;
  for (const hostsim::DescriptionParameter& parameter : resource.parameters) {
    if (parameter.kind == ParameterKind::kInteger) {
      // A limit that is not declared counts as the end of the 32-bit range. Seed's upper limit,
      // 2147483647, is that end itself, so it compares equal whether or not a MAX is declared.
      declared.emplace_back(parameter.minimum.value_or(INT32_MIN), parameter.maximum.value_or(INT32_MAX));
    } else {
      EXPECT_FALSE(parameter.minimum.has_value() || parameter.maximum.has_value()) << parameter.symbol;
    }
  }
  EXPECT_EQ(declared, limits);
  // The fixed entries of the four drop-downs; the frame list has none: the tag writes them.
  std::map<std::string, std::map<int32_t, std::string>> entries;
  for (const hostsim::DescriptionParameter& parameter : resource.parameters) {
    // The assignment creates a map key even when the drop-down has no entries, which is why
    // KESTROVE_FRAME_LIST stands in the expected value with an empty map.
    if (parameter.kind == ParameterKind::kCycle) entries[parameter.symbol] = parameter.entries;
  }
  EXPECT_EQ(entries,
            (std::map<std::string, std::map<int32_t, std::string>>{
                {"KESTROVE_SWITCH", {{0, "Editor and render"}, {1, "Editor only"}, {2, "Render only"}}},
                {"KESTROVE_SHOWN_AS", {{0, "On"}, {1, "Default"}}},
                {"KESTROVE_ORDER", {{0, "List order"}, {1, "Reverse"}, {2, "Random"}}},
                {"KESTROVE_PATTERN_KIND", {{0, "Every"}, {1, "Random"}}},
                {"KESTROVE_FRAME_LIST", {}}}));
  // 24 parameters, 4 groups and the container make 29, so a symbol added to the header fails here
  // even if the layout does not use it.
  EXPECT_EQ(resource.symbols.size(), 29u);
}

TEST(RepositoryResources, IconDecodesToA32By32ImageWithClearCorners) {
  hostsim::PngImage image;
  std::string error;
  ASSERT_TRUE(hostsim::LoadPng(kRepositoryResources / "kestrove.png", &image, &error)) << error;
  EXPECT_EQ(image.width, 32);
  EXPECT_EQ(image.height, 32);
  // Asserted, not just expected, because the lambda below indexes the bytes unchecked.
  ASSERT_EQ(image.rgba.size(), 32u * 32u * 4u);
  // Pixels lie row by row, four bytes each with alpha last: (16, 16) is pixel 16 * 32 + 16 = 528,
  // its alpha at byte 528 * 4 + 3 = 2115.
  const auto alpha = [&image](int x, int y) { return image.rgba[(y * 32 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(16, 16), 255);
}

// A file cut short anywhere must fail cleanly and name itself, never crash.
TEST_F(ResourceFolderTest, EveryTruncationOfTheRealFilesFailsCleanly) {
  const std::vector<fs::path> files = {"description/kestrove.h", "description/kestrove.res",
                                       "strings_en/description/kestrove.str"};
  for (const fs::path& truncated : files) {
    // Each round starts from a fresh copy, so only one file is cut at a time and an error can be
    // pinned to it. The old copy has to go first, since fs::copy without an overwrite option fails
    // on files that exist.
    fs::remove_all(folder_);
    fs::copy(kRepositoryResources, folder_, fs::copy_options::recursive);
    const std::string whole = ReadBytes(kRepositoryResources / truncated);
    // Tries each length from the empty file up to one byte short of the whole.
    for (size_t length = 0; length < whole.size(); ++length) {
      WriteBytes(folder_ / truncated, whole.substr(0, length));
      const DescriptionParseResult result = hostsim::ParseDescriptionResource(folder_, "kestrove");
      if (result.ok) continue;  // a cut inside the closing comment can leave a whole file
      // Searching backwards from position 0 can only match at the very start, so this means
      // "begins with". The assertion stops at the first bad cut instead of reporting thousands.
      ASSERT_EQ(result.error.rfind((folder_ / truncated).string() + ":", 0), 0u)
          << "cut at " << length << ": " << result.error;
    }
  }
}

// ---- malformed inputs ----

enum class SampleFile { kHeader, kLayout, kStrings };

// The three sample texts belong together: the layout and the strings use the symbols defined here.
// A malformed case replaces one of them and keeps the other two, so a renamed symbol has to be
// changed in the cases as well.
const char* const kSampleHeader =
    "#ifndef SAMPLE_H\n"
    "#define SAMPLE_H\n"
    "enum {\n"
    "  SAMPLE_DESCRIPTION = 5000,\n"
    "  SAMPLE_SWITCH = 10,\n"
    "  SAMPLE_COUNT = 11,\n"
    "  SAMPLE_GROUP = 20,\n"
    "};\n"
    "#endif\n";
// Holds one parameter inside a group and one outside, and a MIN of 0, which must stay distinct
// from having no minimum.
const char* const kSampleLayout =
    "CONTAINER sample SAMPLE_DESCRIPTION {\n"
    "  GROUP SAMPLE_GROUP {\n"
    "    BOOLEAN SAMPLE_SWITCH;\n"
    "  }\n"
    "  INTEGER SAMPLE_COUNT { MIN 0; MAX 9; }\n"
    "}\n";
const char* const kSampleStrings =
    "STRINGTABLE sample {\n"
    "  SAMPLE_GROUP \"Group\";\n"
    "  SAMPLE_SWITCH \"Switch \\\"on\\\"\";\n"
    "  SAMPLE_COUNT \"Count\";\n"
    "}\n";

// The folder layout matches the plug-in's own res/, with the labels under strings_en.
fs::path SamplePath(const fs::path& folder, SampleFile file) {
  switch (file) {
    case SampleFile::kHeader:
      return folder / "description" / "sample.h";
    case SampleFile::kLayout:
      return folder / "description" / "sample.res";
    case SampleFile::kStrings:
      return folder / "strings_en" / "description" / "sample.str";
  }
  // Reached only for a value outside the enum.
  return {};
}

// Writes a valid set; a test that wants a broken file overwrites or removes it afterwards.
void WriteSample(const fs::path& folder) {
  WriteBytes(SamplePath(folder, SampleFile::kHeader), kSampleHeader);
  WriteBytes(SamplePath(folder, SampleFile::kLayout), kSampleLayout);
  WriteBytes(SamplePath(folder, SampleFile::kStrings), kSampleStrings);
}

TEST_F(ResourceFolderTest, SampleParsesGroupsTopLevelParametersLimitsAndEscapes) {
  WriteSample(folder_);
  const DescriptionParseResult result = hostsim::ParseDescriptionResource(folder_, "sample");
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(result.resource.groups.size(), 1u);
  EXPECT_EQ(result.resource.groups[0].id, 20);
  EXPECT_EQ(result.resource.groups[0].label, "Group");
  ASSERT_EQ(result.resource.parameters.size(), 2u);
  EXPECT_EQ(result.resource.parameters[0].label, "Switch \"on\"");
  EXPECT_EQ(result.resource.parameters[0].group_id, 20);
  EXPECT_EQ(result.resource.parameters[1].id, 11);
  // Group id 0 marks a parameter that stands outside any group.
  EXPECT_EQ(result.resource.parameters[1].group_id, 0);
  // The limits are optionals, and an empty one never equals a number, so this fails if MIN 0 is
  // lost as well as if it is misread.
  EXPECT_EQ(result.resource.parameters[1].minimum, 0);
  EXPECT_EQ(result.resource.parameters[1].maximum, 9);
  EXPECT_EQ(result.resource.container_id, 5000);
}

// One way to break the sample: which file to replace, with what, and where and how the parser must
// report it.
struct MalformedCase {
  const char* name;
  SampleFile file;
  // The file's whole text, or none for a missing file.
  std::optional<std::string> text;
  // Counted from 1 within the replaced file; 0 when the file cannot be read at all.
  int32_t line;
  // Only a part of the expected message, looked for anywhere in the error.
  const char* message;
};

// gtest finds this by argument type and prints the case's name; otherwise it would dump the
// struct's raw bytes.
void PrintTo(const MalformedCase& malformed, std::ostream* out) {
  *out << malformed.name;
}

class MalformedResourceTest : public ResourceFolderTest,
                              public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedResourceTest, FailsNamingFileAndLine) {
  const MalformedCase& malformed = GetParam();
  // The whole valid sample goes down first, so the file changed next is the only possible source
  // of the error.
  WriteSample(folder_);
  const fs::path file = SamplePath(folder_, malformed.file);
  if (malformed.text) {
    WriteBytes(file, *malformed.text);
  } else {
    fs::remove(file);
  }
  const DescriptionParseResult result = hostsim::ParseDescriptionResource(folder_, "sample");
  EXPECT_FALSE(result.ok);
  const std::string location = file.string() + ":" + std::to_string(malformed.line) + ": ";
  EXPECT_EQ(result.error.rfind(location, 0), 0u) << result.error;
  EXPECT_NE(result.error.find(malformed.message), std::string::npos) << result.error;
  // A failed parse must not hand out part of its work: MissingLabel goes wrong in the strings,
  // after a layout that declares two parameters, and still none may come back.
  EXPECT_TRUE(result.resource.parameters.empty());
}

const std::string kLayoutStart = "CONTAINER sample SAMPLE_DESCRIPTION {\n";
const std::string kHeaderStart = "#ifndef SAMPLE_H\n#define SAMPLE_H\nenum {\n";
const std::string kHeaderEnd = "};\n#endif\n";
const std::string kStringsStart = "STRINGTABLE sample {\n";
const std::string kAllLabels =
    "  SAMPLE_GROUP \"Group\";\n  SAMPLE_SWITCH \"Switch\";\n  SAMPLE_COUNT \"Count\";\n";

const MalformedCase kMalformedCases[] = {
    {"MissingHeader", SampleFile::kHeader, std::nullopt, 0, "cannot read"},
    {"MissingLayout", SampleFile::kLayout, std::nullopt, 0, "cannot read"},
    {"MissingStrings", SampleFile::kStrings, std::nullopt, 0, "cannot read"},
    {"EmptyLayout", SampleFile::kLayout, "", 1, "unexpected end of file"},
    {"UnknownKind", SampleFile::kLayout,
     kLayoutStart + "  /* a comment\n     over two lines */\n  FLOAT SAMPLE_COUNT;\n}\n", 4,
     "unknown kind 'FLOAT'"},
    {"UndefinedSymbolInLayout", SampleFile::kLayout, kLayoutStart + "  BUTTON SAMPLE_PRESS;\n}\n", 2,
     "undefined symbol SAMPLE_PRESS"},
    {"SymbolDeclaredTwice", SampleFile::kLayout,
     kLayoutStart + "  BOOLEAN SAMPLE_SWITCH;\n  BUTTON SAMPLE_SWITCH;\n}\n", 3, "declared twice"},
    {"WrongContainerName", SampleFile::kLayout, "CONTAINER other SAMPLE_DESCRIPTION {\n}\n", 1,
     "expected 'sample'"},
    {"MissingSemicolonAfterParameter", SampleFile::kLayout,
     kLayoutStart + "  BOOLEAN SAMPLE_SWITCH\n  INTEGER SAMPLE_COUNT;\n}\n", 3, "found 'INTEGER'"},
    {"UnclosedGroup", SampleFile::kLayout,
     kLayoutStart + "  GROUP SAMPLE_GROUP {\n    BOOLEAN SAMPLE_SWITCH;\n", 2, "'{' is never closed"},
    {"UnclosedContainer", SampleFile::kLayout,
     kLayoutStart + "  GROUP SAMPLE_GROUP {\n    BOOLEAN SAMPLE_SWITCH;\n  }\n", 1, "'{' is never closed"},
    {"ExtraClosingBrace", SampleFile::kLayout, kLayoutStart + "  BOOLEAN SAMPLE_SWITCH;\n}\n}\n", 4,
     "no matching '{'"},
    {"NestedGroup", SampleFile::kLayout,
     kLayoutStart + "  GROUP SAMPLE_GROUP {\n    GROUP SAMPLE_SWITCH {\n    }\n  }\n}\n", 3, "do not nest"},
    {"LimitOnButton", SampleFile::kLayout, kLayoutStart + "  BUTTON SAMPLE_SWITCH { MIN 1; }\n}\n", 2,
     "INTEGER only"},
    {"MinAboveMax", SampleFile::kLayout,
     kLayoutStart + "  INTEGER SAMPLE_COUNT {\n    MIN 5;\n    MAX 4;\n  }\n}\n", 2, "above its MAX"},
    {"BadNumberInLimit", SampleFile::kLayout, kLayoutStart + "  INTEGER SAMPLE_COUNT { MAX 9z; }\n}\n", 2,
     "bad number '9z'"},
    {"UnexpectedCharacter", SampleFile::kLayout, kLayoutStart + "  BOOLEAN @SAMPLE_SWITCH;\n}\n", 2,
     "unexpected '@'"},
    {"UnclosedComment", SampleFile::kLayout, kLayoutStart + "  /* the switch\n  BOOLEAN SAMPLE_SWITCH;\n}\n",
     2, "comment is never closed"},
    {"DuplicateId", SampleFile::kHeader,
     kHeaderStart + "  SAMPLE_SWITCH = 10,\n  SAMPLE_COUNT = 10,\n" + kHeaderEnd, 5,
     "already taken by SAMPLE_SWITCH"},
    {"SymbolDefinedTwice", SampleFile::kHeader,
     kHeaderStart + "  SAMPLE_SWITCH = 10,\n  SAMPLE_SWITCH = 11,\n" + kHeaderEnd, 5, "defined twice"},
    {"BadNumberInHeader", SampleFile::kHeader, kHeaderStart + "  SAMPLE_SWITCH = 1x0,\n" + kHeaderEnd, 4,
     "bad number '1x0'"},
    {"NumberBeyond32Bits", SampleFile::kHeader, kHeaderStart + "  SAMPLE_SWITCH = 4294967306,\n" + kHeaderEnd,
     4, "bad number"},
    {"OctalLookingNumber", SampleFile::kHeader, kHeaderStart + "  SAMPLE_SWITCH = 010,\n" + kHeaderEnd, 4,
     "bad number '010'"},
    {"ZeroId", SampleFile::kHeader, kHeaderStart + "  SAMPLE_SWITCH = 0,\n" + kHeaderEnd, 4,
     "must be positive"},
    {"UnsupportedDirective", SampleFile::kHeader, "#include \"other.h\"\n" + kHeaderStart + kHeaderEnd, 1,
     "unsupported directive #include"},
    {"GuardNeverEnded", SampleFile::kHeader, kHeaderStart + "  SAMPLE_SWITCH = 10,\n};\n", 1,
     "#ifndef without #endif"},
    {"UndefinedSymbolInStrings", SampleFile::kStrings,
     kStringsStart + kAllLabels + "  SAMPLE_OTHER \"Other\";\n}\n", 5, "undefined symbol SAMPLE_OTHER"},
    {"LabelForTheContainer", SampleFile::kStrings,
     kStringsStart + kAllLabels + "  SAMPLE_DESCRIPTION \"Sample\";\n}\n", 5,
     "no group or parameter of sample.res"},
    {"MissingLabel", SampleFile::kStrings,
     kStringsStart + "  SAMPLE_GROUP \"Group\";\n  SAMPLE_SWITCH \"Switch\";\n}\n", 4,
     "no label for SAMPLE_COUNT"},
    {"LabelledTwice", SampleFile::kStrings, kStringsStart + kAllLabels + "  SAMPLE_COUNT \"Number\";\n}\n", 5,
     "labelled twice"},
    {"UnclosedString", SampleFile::kStrings, kStringsStart + "  SAMPLE_GROUP \"Group;\n}\n", 2,
     "string is never closed"},
    {"WrongTableName", SampleFile::kStrings, "STRINGTABLE other {\n" + kAllLabels + "}\n", 1,
     "expected 'sample'"},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, MalformedResourceTest, ::testing::ValuesIn(kMalformedCases),
                         [](const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

// ---- PNG decoding ----

std::string BigEndian32(uint32_t value) {
  // PNG stores numbers with the highest byte first: 32 becomes the bytes 0, 0, 0, 32. Each cast
  // keeps the low eight bits of the shifted value.
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

// The length field counts the data alone, while the checksum covers the kind and the data, so the
// two are worked out from different strings. Empty data, as for IEND, gives a length of 0.
std::string PngChunk(const std::string& kind, const std::string& data) {
  const std::string body = kind + data;
  const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return BigEndian32(static_cast<uint32_t>(data.size())) + body + BigEndian32(crc);
}

// A transparent 8-bit RGBA image; pixel data for only the first `rows` rows,
// so a header can claim a size whose pixels are never written.
std::string EncodeBlankPng(uint32_t width, uint32_t height, uint32_t rows) {
  // The length of 5 is passed because the literal contains zero bytes, at which a plain C string
  // would end.
  const std::string header =
      BigEndian32(width) + BigEndian32(height) + std::string("\x08\x06\x00\x00\x00", 5);
  // A width of 100000 with one row takes 1 + 400000 = 400001 bytes, however large a height the
  // header claims.
  const std::string raw(static_cast<size_t>(rows) * (1 + width * 4), '\0');  // filter byte 0, then the row
  // compressBound gives the largest size the output can need. compress reads compressed_size as
  // the room available and writes back the bytes used, and the resize below drops the rest.
  std::string compressed(compressBound(static_cast<uLong>(raw.size())), '\0');
  uLongf compressed_size = static_cast<uLongf>(compressed.size());
  compress(reinterpret_cast<Bytef*>(compressed.data()), &compressed_size,
           reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
  compressed.resize(compressed_size);
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", compressed) +
         PngChunk("IEND", "");
}

struct BrokenPngCase {
  const char* name;
  // Builds the broken file from the real icon's bytes; none leaves the file missing.
  std::optional<std::string> (*make)(const std::string& icon);
};

// The lambdas capture nothing, so they convert to the plain function pointer in the struct.
const BrokenPngCase kBrokenPngCases[] = {
    {"Missing", [](const std::string&) -> std::optional<std::string> { return std::nullopt; }},
    {"Empty", [](const std::string&) -> std::optional<std::string> { return ""; }},
    {"NotAPng", [](const std::string&) -> std::optional<std::string> { return "GIF89a, not a PNG at all"; }},
    {"SignatureOnly",
     [](const std::string& icon) -> std::optional<std::string> { return icon.substr(0, 8); }},
    {"CutInHalf",
     [](const std::string& icon) -> std::optional<std::string> { return icon.substr(0, icon.size() / 2); }},
    {"DamagedPixelData",
     [](const std::string& icon) -> std::optional<std::string> {
       std::string damaged = icon;
       // The four letters of the chunk's kind come first, so this is the ninth byte of its data.
       // XOR with a value other than zero is sure to change it, and the stored checksum then no
       // longer fits, while the signature and the header stay whole.
       damaged[damaged.find("IDAT") + 12] ^= 0x5a;
       return damaged;
     }},
};

void PrintTo(const BrokenPngCase& broken, std::ostream* out) {
  *out << broken.name;
}

class BrokenPngTest : public ResourceFolderTest, public ::testing::WithParamInterface<BrokenPngCase> {};

TEST_P(BrokenPngTest, FailsWithAnErrorNamingTheFileAndAnEmptyImage) {
  const fs::path file = folder_ / "broken.png";
  const std::optional<std::string> bytes = GetParam().make(ReadBytes(kRepositoryResources / "kestrove.png"));
  // With no bytes nothing is written, and the fresh folder leaves the file missing.
  if (bytes) WriteBytes(file, *bytes);
  hostsim::PngImage image;
  // A value from before the call, so the check below shows that a failed load resets the image
  // rather than leaving it untouched.
  image.width = 7;
  std::string error;
  EXPECT_FALSE(hostsim::LoadPng(file, &image, &error));
  EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
  EXPECT_EQ(image.width, 0);
  EXPECT_TRUE(image.rgba.empty());
}

// A damaged header may claim any size; the loader must refuse before it
// allocates the pixels.
TEST_F(ResourceFolderTest, PngSidesUpToTheLimitLoadAndLargerClaimsAreRefused) {
  struct SizeCase {
    uint32_t width, height, rows;
    bool loads;
  };
  // Taken from the loader's own constant, so the cases move with the limit.
  const uint32_t limit = hostsim::kMaxPngSide;
  // The two claims one past the limit come with all their rows, so only their size can be the
  // reason to refuse them. The last claims 100000 by 100000, which would need 40000000000 bytes of
  // pixels, and supplies a single row.
  const SizeCase cases[] = {
      {limit, 1, 1, true},        {1, limit, limit, true},
      {limit + 1, 1, 1, false},   {1, limit + 1, limit + 1, false},
      {100000, 100000, 1, false},
  };
  for (const SizeCase& size : cases) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    const fs::path file = folder_ / "sized.png";
    WriteBytes(file, EncodeBlankPng(size.width, size.height, size.rows));
    hostsim::PngImage image;
    std::string error;
    EXPECT_EQ(hostsim::LoadPng(file, &image, &error), size.loads) << error;
    if (size.loads) {
      EXPECT_EQ(image.width, static_cast<int32_t>(size.width));
      // Widened before multiplying, so the product is worked out in size_t, not in 32 bits.
      EXPECT_EQ(image.rgba.size(), size_t{size.width} * size.height * 4);
    } else {
      // The message has to be about size: the claim with one row could also fail for its missing
      // pixels, but only after the allocation this test rules out.
      EXPECT_NE(error.find("larger than"), std::string::npos) << error;
    }
  }
}

// Without the name function gtest would number the cases instead of naming them.
INSTANTIATE_TEST_SUITE_P(Table, BrokenPngTest, ::testing::ValuesIn(kBrokenPngCases),
                         [](const ::testing::TestParamInfo<BrokenPngCase>& info) { return info.param.name; });

}  // namespace
