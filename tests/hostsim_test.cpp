// Tests of the stand-in host itself: its allocator, weak references, key
// evaluation, include lists, strict lifecycle and the protection of a
// plug-in's global data. A small probe library stands in for a plug-in so
// the host's tables are open as in a real run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/abi/host_tables.h"
#include "hostsim/documents/document_file.h"
#include "hostsim/host.h"
#include "hostsim/scene/animation.h"
#include "hostsim/scene/rational_time.h"
#include "hostsim/scene/scene.h"
#include "hostsim/scene/streams.h"

namespace hostsim {
namespace {

// The tag type the tests below pass to CreateTag to make a probe tag.
constexpr int32_t kProbeTagId = 1000001;

// The text of each kept effect of Kind (console lines, host messages, breaches).
template <typename Kind>
std::vector<std::string> TextsOf(const EffectLog& effects) {
  // Keeps the order of the log. Kind must be one of the effect types that carry a text member.
  std::vector<std::string> texts;
  for (const Kind& effect : effects.Of<Kind>()) texts.push_back(effect.text);
  return texts;
}

// get_if gives null when the value holds another type, so a mismatch comes back as an empty
// optional and fails the comparison instead of throwing.
std::optional<int32_t> IntegerOf(const Datum& value) {
  const int32_t* integer = std::get_if<int32_t>(&value);
  return integer != nullptr ? std::optional<int32_t>(*integer) : std::nullopt;
}
// The probe registers no description: its include list is wherever a test puts it.
constexpr int32_t kProbeIncludeList = 2000;

// A host with the probe library loaded, sent plug-in message 1 and started.
class LoadedHostTest : public ::testing::Test {
 protected:
  // The order matters: a start before plug-in message 1 counts as a breach. The checks are fatal,
  // so GoogleTest skips the test body when a step fails.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host.OpenLibrary(HOST_PROBE_PLUGIN, &error)) << error;
    ASSERT_EQ(host.Load(), HOST_ANSWER_TRUE);
    ASSERT_EQ(host.PluginMessage(HOST_PLUGIN_MESSAGE_LOAD_RESOURCE), HOST_ANSWER_TRUE);
    ASSERT_EQ(host.Start(), HOST_ANSWER_TRUE);
    document = host.CreateDocument("Doc");
  }

  std::vector<std::string> Breaches() const { return TextsOf<Breach>(host.effects()); }

  // A new host for each test, so the effect log, the fault counters and the allocator's live count
  // carry nothing over.
  Host host;
  HostNode* document = nullptr;
  TableBlock block;
  // Refers into block, so it has to be declared after it: members are initialised in the order of
  // declaration.
  const HostTables& tables = *block.block();
  const HostDescriptionLibrary& ids = DescriptionLibraryTable();
  const HostIncludeListLibrary& lists = IncludeListLibraryTable();
};

// ---- allocator ---------------------------------------------------------------

TEST_F(LoadedHostTest, AllocatorZeroFillsAndAccountsLiveBlocksByRequest) {
  // The file name and line given here are labels for the accounting, and come back in the text of
  // a live block below.
  auto* first = static_cast<unsigned char*>(tables.memory->alloc_clear(8, "first.cpp", 11));
  auto* second = static_cast<unsigned char*>(tables.memory->alloc_clear(4, "second.cpp", 22));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(first, first + 8), std::vector<unsigned char>(8, 0));
  EXPECT_EQ(host.allocator().LiveCount(), 2u);

  tables.memory->free_block(first);
  // Freeing the first block must leave the second one's record intact, with the size that was
  // requested.
  EXPECT_EQ(host.allocator().LiveBlockTexts(), std::vector<std::string>{"second.cpp:22 (4 bytes)"});
  tables.memory->free_block(second);
  EXPECT_EQ(host.allocator().LiveCount(), 0u);
  EXPECT_TRUE(Breaches().empty());

  // Freeing a block a second time is recorded as one breach and the run goes on.
  tables.memory->free_block(second);
  EXPECT_EQ(Breaches().size(), 1u);
}

TEST_F(LoadedHostTest, AllocatorFailsTheNthRequestCountedFromArming) {
  struct Case {
    int64_t nth;
    bool and_later;
    const char* pattern;  // four requests after arming: x fails, . succeeds
  };
  const Case cases[] = {{1, false, "x..."}, {3, false, "..x."}, {2, true, ".xxx"}};
  for (const Case& c : cases) {
    // Two requests are made before arming to show they do not count. If they did, the case with
    // nth 3 would fail its first request after arming and give "x..." instead of "..x.".
    for (int warmup = 0; warmup < 2; ++warmup)
      tables.memory->free_block(tables.memory->alloc_clear(1, "w", 1));
    host.faults().Arm(FaultPoint::kAllocation, c.nth, c.and_later);
    std::string seen;
    for (int request = 0; request < 4; ++request) {
      void* block = tables.memory->alloc_clear(1, "r", 2);
      seen += block == nullptr ? 'x' : '.';
      // For a failed request this passes null.
      tables.memory->free_block(block);
    }
    host.faults().Disarm(FaultPoint::kAllocation);
    EXPECT_EQ(seen, c.pattern) << "nth " << c.nth << (c.and_later ? " and later" : "");
  }
  // The three patterns hold one, one and three failures, five together.
  EXPECT_EQ(host.effects().Count<AllocationFailure>(), 5u);
  EXPECT_EQ(host.allocator().LiveCount(), 0u);
}

TEST_F(LoadedHostTest, FailedResizeKeepsTheOldBlock) {
  auto* block = static_cast<unsigned char*>(tables.memory->alloc_clear(4, "block.cpp", 1));
  std::memcpy(block, "\x01\x02\x03\x04", 4);
  // Fails one request and no later ones, so the second resize below succeeds without disarming.
  host.faults().Arm(FaultPoint::kAllocation, 1);
  EXPECT_EQ(tables.memory->resize(block, 64, "block.cpp", 2), nullptr);
  EXPECT_EQ(host.allocator().LiveBlockTexts(), std::vector<std::string>{"block.cpp:1 (4 bytes)"});
  EXPECT_EQ(std::vector<unsigned char>(block, block + 4), (std::vector<unsigned char>{1, 2, 3, 4}));

  auto* grown = static_cast<unsigned char*>(tables.memory->resize(block, 64, "block.cpp", 3));
  ASSERT_NE(grown, nullptr);
  // The first four bytes are carried over and the 60 added bytes must be zero.
  std::vector<unsigned char> expected(64, 0);
  expected[0] = 1, expected[1] = 2, expected[2] = 3, expected[3] = 4;
  EXPECT_EQ(std::vector<unsigned char>(grown, grown + 64), expected);
  // Freeing just the grown block brings the live count to zero, so the successful resize has
  // already given up the old one.
  tables.memory->free_block(grown);
  EXPECT_EQ(host.allocator().LiveCount(), 0u);
}

// ---- weak references ---------------------------------------------------------

TEST_F(LoadedHostTest, ReferenceToADeletedNodeNeverResolvesEvenAtAReusedAddress) {
  HostNode* object = host.CreateObject(document, "Gone");
  HostNodeRef ref{};
  // The reference holds the node's address together with a serial, and both have to match a live
  // node for it to resolve.
  tables.nodes->reference(object, &ref);
  EXPECT_EQ(tables.nodes->resolve(&ref), object);
  host.DeleteNode(object);
  EXPECT_EQ(tables.nodes->resolve(&ref), nullptr);

  // New nodes until one lands on the old address (the allocator usually hands it back at once).
  HostNode* reused = nullptr;
  for (int attempt = 0; attempt < 64 && reused == nullptr; ++attempt) {
    HostNode* fresh = host.CreateObject(document, "New");
    // Compares addresses only; the deleted node behind ref.node is not read.
    if (fresh == ref.node) reused = fresh;
  }
  // Reuse depends on the allocator, so this part is conditional. The handmade reference further
  // down covers the case when it does not happen.
  if (reused != nullptr) {
    EXPECT_EQ(tables.nodes->resolve(&ref), nullptr);
    HostNodeRef fresh_ref{};
    tables.nodes->reference(reused, &fresh_ref);
    // A new reference to the same address resolves, so it is the serial, not the address, that
    // made the old one fail.
    EXPECT_EQ(tables.nodes->resolve(&fresh_ref), reused);
  }
  // The same situation made by hand, for allocators that never reuse (sanitizers):
  // a live node at the address with the old serial.
  HostNode* live = host.CreateObject(document, "Live");
  const HostNodeRef stale{live, ref.serial};
  EXPECT_EQ(tables.nodes->resolve(&stale), nullptr);
  const HostNodeRef empty{nullptr, 0};
  EXPECT_EQ(tables.nodes->resolve(&empty), nullptr);
}

// ---- names -------------------------------------------------------------------

// A lookup by name sees every create, rename and delete, and a name a file
// repeats finds the first in document order.
TEST_F(LoadedHostTest, ObjectsAndTagsAreFoundByNameAfterRenamesDeletesAndRepeats) {
  HostNode* first = host.CreateObject(document, "Cube");
  HostNode* second = host.CreateObject(document, "Cube");
  // The tag sits on the second cube, so that deleting this cube later must also take the tag out
  // of the lookup by name.
  HostNode* tag = host.CreateTag(second, kProbeTagId, "blink");
  ASSERT_NE(tag, nullptr);
  HostNode* other = host.CreateDocument("Other");
  HostNode* elsewhere = host.CreateObject(other, "Lamp");
  EXPECT_EQ(host.FindObject(document, "Cube"), first);
  host.Rename(first, "Lamp");
  // Renaming the first cube uncovers the second, which had the same name all along.
  EXPECT_EQ(host.FindObject(document, "Cube"), second);
  // Both documents now have an object called Lamp, and each lookup must stay within the document
  // it is given.
  EXPECT_EQ(host.FindObject(document, "Lamp"), first);
  EXPECT_EQ(host.FindObject(other, "Lamp"), elsewhere);
  EXPECT_EQ(host.FindTag(document, "blink"), tag);
  EXPECT_EQ(host.FindTag(other, "blink"), nullptr);
  host.Rename(tag, "blink.1");
  EXPECT_EQ(host.FindTag(document, "blink"), nullptr);
  EXPECT_EQ(host.FindTag(document, "blink.1"), tag);
  host.DeleteNode(second);  // with its tag
  EXPECT_EQ(host.FindObject(document, "Cube"), nullptr);
  EXPECT_EQ(host.FindTag(document, "blink.1"), nullptr);
  HostNode* again = host.CreateObject(document, "Cube");
  // The lookup just above found no Cube, and that miss must not be remembered once a new one
  // exists.
  EXPECT_EQ(host.FindObject(document, "Cube"), again);
  host.DeleteNode(other);
  // The document itself is gone here, and the lookup has to answer null for it.
  EXPECT_EQ(host.FindObject(other, "Lamp"), nullptr);
}

// ---- keys and evaluation -----------------------------------------------------

struct KeyCase {
  HostTime time;
  int32_t value;
};

// Builds a curve from the keys in the order listed and reads it at one time. Before the first key
// the first key's value applies.
TEST(AnimatedValueTest, KeysHoldUntilTheNextAndTheLastAddedWinsAtEqualTimes) {
  struct Case {
    const char* name;
    std::vector<KeyCase> keys;  // in the order they are added
    HostTime at;
    int32_t expected;
  };
  // In "held between keys" the time 3/2 is 1.5, between the keys at 1 and 2, so the value 5 of the
  // earlier key holds. In "equal as rationals, not as pairs" 1/3 and 2/6 are the same time, so the
  // key added later gives 2.
  const Case cases[] = {
      {"before the first key", {{{1, 1}, 5}, {{2, 1}, 7}}, {0, 1}, 5},
      {"at a key", {{{1, 1}, 5}, {{2, 1}, 7}}, {1, 1}, 5},
      {"held between keys", {{{1, 1}, 5}, {{2, 1}, 7}}, {3, 2}, 5},
      {"after the last key", {{{1, 1}, 5}, {{2, 1}, 7}}, {9, 1}, 7},
      {"added out of time order", {{{2, 1}, 7}, {{1, 1}, 5}}, {3, 2}, 5},
      {"equal times, last added wins", {{{1, 1}, 5}, {{1, 1}, 6}}, {1, 1}, 6},
      {"equal times before the first key", {{{1, 1}, 5}, {{1, 1}, 6}}, {0, 1}, 6},
      {"equal as rationals, not as pairs", {{{1, 3}, 1}, {{2, 6}, 2}}, {1, 3}, 2},
      {"negative time before zero", {{{0, 1}, 0}, {{-2, 5}, 1}}, {-1, 5}, 1},
      // 0.1 as a double is slightly above 1/10, so that key is not yet in force at 1/10.
      {"exact comparison of a non-integral numerator", {{{0, 1}, 8}, {{0.1, 1}, 9}}, {1, 10}, 8},
  };
  for (const Case& c : cases) {
    HostCurve curve;
    for (const KeyCase& key_case : c.keys) {
      HostKey& key = AddKey(curve, key_case.time);
      key.value = key_case.value;
      // A key without this flag does not count in the evaluation, whatever its value.
      key.has_value = true;
    }
    // The result is an optional, so a curve that gives no value compares unequal and fails here.
    EXPECT_EQ(AnimatedValueAt(curve, c.at), c.expected) << c.name;
  }
}

TEST(AnimatedValueTest, KeysWithoutAValueDoNotCount) {
  HostCurve curve;
  // A curve without keys gives no value at all, as distinct from a value of zero.
  EXPECT_EQ(AnimatedValueAt(curve, {0, 1}), std::nullopt);
  HostKey& valued = AddKey(curve, {1, 1});
  valued.value = 4;
  valued.has_value = true;
  AddKey(curve, {2, 1});
  // The key at 2 is nearer but has no value, so the one at 1 still holds at 3.
  EXPECT_EQ(AnimatedValueAt(curve, {3, 1}), 4);
}

TEST(RationalTimeTest, ComparesExactly) {
  EXPECT_EQ(CompareTimes({1, 3}, {2, 6}), 0);
  EXPECT_EQ(CompareTimes({0.1, 1}, {1, 10}), 1);  // naive 0.1 * 10 == 1 in doubles
  // The same negative value with the sign on either part must compare equal.
  EXPECT_EQ(CompareTimes({-1, 3}, {1, -3}), 0);
  // (2^27+1)/2^27 against 2^27/(2^27-1): the cross products 2^54-1 and 2^54 are one apart,
  // which doubles cannot tell.
  EXPECT_EQ(CompareTimes({134217729.0, 134217728.0}, {134217728.0, 134217727.0}), -1);
  // A plain cross product would compare 1 * 1 with 0 * -2 and call the left side greater. A
  // negative denominator reverses the order, so the answer is -1.
  EXPECT_EQ(CompareTimes({1, -2}, {0, 1}), -1);
}

// The whole-number form the host's times take, with each answer checked both
// ways round: signs on either part, zero, numerators near 2^53 whose cross
// products need 128 bits, and equal values written in different terms.
TEST(RationalTimeTest, ComparesWholeNumberTimesExactly) {
  struct Case {
    HostTime left, right;
    int order;
  };
  // In the case with 9007199254740992/3, three times 3002399751580330 is 9007199254740990, two
  // less than the numerator, so the left side is greater. The last case has parts far beyond 64
  // bits and must still compare equal.
  const Case cases[] = {
      {{500, 25}, {20, 1}, 0},
      {{-500, 25}, {20, -1}, 0},
      {{499, 25}, {20, 1}, -1},
      {{0, 7}, {0, -3}, 0},
      {{0, 1}, {-1, 1000000}, 1},
      {{-1, 3}, {-1, 4}, -1},
      {{1, -3}, {-1, 4}, -1},
      {{9007199254740991.0, 9007199254740990.0}, {9007199254740990.0, 9007199254740989.0}, -1},
      {{9007199254740992.0, 3}, {3002399751580330.0, 1}, 1},
      {{-9007199254740991.0, 1}, {9007199254740991.0, -1}, 0},
      {{1, 9007199254740991.0}, {1, 9007199254740990.0}, -1},
      {{1e300, 1}, {2e300, 2}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareTimes(c.left, c.right), c.order)
        << c.left.numerator << "/" << c.left.denominator << " against " << c.right.numerator << "/"
        << c.right.denominator;
    // Swapping the sides must give the negated answer, and 0 stays 0.
    EXPECT_EQ(CompareTimes(c.right, c.left), -c.order);
  }
}

TEST(RationalTimeTest, ReducesWholeNumberTimesAndKeepsOthers) {
  struct Case {
    HostTime given, reduced;
  };
  // -30/25 shares the divisor 5 and becomes -6/5. A sign on the denominator stays there, and zero
  // reduces to 0/1. A part that is not whole, such as 0.5, or is as large as 1e300 leaves the pair
  // as given, even where both parts are equal.
  const Case cases[] = {
      {{500, 25}, {20, 1}},
      {{-30, 25}, {-6, 5}},
      {{30, -25}, {6, -5}},
      {{0, 25}, {0, 1}},
      {{7, 3}, {7, 3}},
      {{0.5, 25}, {0.5, 25}},
      {{1e300, 1e300}, {1e300, 1e300}},
  };
  for (const Case& c : cases) {
    const HostTime reduced = ReducedTime(c.given);
    // The parts are compared one by one, because a comparison by value would accept a time that
    // was not reduced.
    EXPECT_EQ(reduced.numerator, c.reduced.numerator) << c.given.numerator << "/" << c.given.denominator;
    EXPECT_EQ(reduced.denominator, c.reduced.denominator) << c.given.numerator << "/" << c.given.denominator;
  }
}

TEST_F(LoadedHostTest, EvaluationAnimatesTracksBeforeTagsRun) {
  HostNode* object = host.CreateObject(document, "Cube");
  ASSERT_NE(host.CreateTag(object, kProbeTagId), nullptr);
  // The track is addressed through an id for the editor mode, the same parameter the probe reads
  // when it executes.
  HostParamId* id = ids.id_create(HOST_OBJECT_SHOW_IN_EDITOR, HOST_DATA_TYPE_INT32, 0);
  HostNode* track = tables.animation->allocate_track(object, id);
  tables.animation->insert_track(object, track);
  HostCurve* curve = tables.animation->track_curve(track, 1, 1);
  HostValue* value = tables.values->create_int32(1);
  const HostTime at_one{1, 1};
  tables.animation->set_key_value(tables.animation->add_key(curve, &at_one, 0), curve, value);
  // The value and the id are destroyed before the evaluations, and the key must still give 1, so
  // the caller keeps ownership of both. The live object count at the end of the test checks that
  // nothing is left over.
  tables.values->destroy(value);
  ids.id_destroy(id);

  host.SetFrameRate(document, 25);
  // Time 0 is before the only key and 2/2 is exactly at it, and both read the key's value.
  host.SetTime(document, {0, 1});
  host.Evaluate(document);
  host.SetTime(document, {2, 2});
  host.Evaluate(document);
  // The probe's execute prints the editor mode it reads: the key's value both times.
  EXPECT_EQ(TextsOf<ConsoleLine>(host.effects()), (std::vector<std::string>{"1", "1"}));
  // The first parameter write of the run has to be the track's. Had the tag run first, the probe
  // would have printed the mode from before the animation.
  const ParameterWrite animated = host.effects().Of<ParameterWrite>().front();
  EXPECT_EQ(animated.node, "Cube");
  EXPECT_EQ(animated.id, HOST_OBJECT_SHOW_IN_EDITOR);
  EXPECT_EQ(IntegerOf(animated.value), 1);
  // The route tells a write made by a track from one a plug-in makes through set_parameter.
  EXPECT_EQ(animated.route, WriteRoute::kAnimation);
  EXPECT_TRUE(Breaches().empty());
  EXPECT_EQ(host.LivePluginObjects().Total(), 0u);
}

// ---- include lists -----------------------------------------------------------

TEST_F(LoadedHostTest, IncludeListEntriesOfDeletedOrForeignObjectsDoNotResolve) {
  HostNode* a = host.CreateObject(document, "A");
  HostNode* b = host.CreateObject(document, "B");
  HostNode* elsewhere = host.CreateObject(host.CreateDocument("Other"), "X");
  HostNode* tag = host.CreateTag(a, kProbeTagId);
  // The list id is passed explicitly because the probe has no description to take it from.
  host.SetIncludeList(tag, {a, b, elsewhere}, kProbeIncludeList);
  const HostIncludeList* list =
      tables.containers->get_include_list(tables.nodes->data_container(tag), kProbeIncludeList);
  ASSERT_NE(list, nullptr);
  // The count covers entries, not objects that resolve, so the one from the other document is
  // included.
  EXPECT_EQ(lists.count(list), 3);
  EXPECT_EQ(lists.object_at(list, document, 0), a);
  EXPECT_EQ(lists.object_at(list, document, 1), b);
  // X exists, but not in the document the lookup is asked about.
  EXPECT_EQ(lists.object_at(list, document, 2), nullptr);
  EXPECT_EQ(lists.position_of(list, document, b), 1);

  host.DeleteNode(b);
  EXPECT_EQ(lists.count(list), 3);
  // The deleted object's entry stays in its place and gives null; later entries do not move up.
  EXPECT_EQ(lists.object_at(list, document, 1), nullptr);
  EXPECT_EQ(lists.position_of(list, document, b), -1);
  HostNode* successor = host.CreateObject(document, "B2");  // may take B's address
  EXPECT_EQ(lists.position_of(list, document, successor), -1);
  // Index 3 is one past the last entry. This and a negative index answer null without a breach.
  EXPECT_EQ(lists.object_at(list, document, 3), nullptr);
  EXPECT_EQ(lists.object_at(list, document, -1), nullptr);
  EXPECT_TRUE(Breaches().empty());
}

// The host knows no tag's include list: it takes the one the tag's registered
// description declares, and a tag type that declares none has none.
TEST_F(LoadedHostTest, AnIncludeListEditNeedsTheParameterWhenTheDescriptionHasNone) {
  HostNode* a = host.CreateObject(document, "A");
  HostNode* tag = host.CreateTag(a, kProbeTagId);
  // No list id is given here, so the host has to look for one in the tag's description.
  host.SetIncludeList(tag, {a});
  EXPECT_EQ(TextsOf<HostMessage>(host.effects()).back(),
            "include list edit: the tag's registered description has no include list");
  // The refused edit must not leave an empty list behind in the tag's container.
  EXPECT_EQ(tables.containers->get_include_list(tables.nodes->data_container(tag), kProbeIncludeList),
            nullptr);
  EXPECT_TRUE(Breaches().empty());
}

// ---- strict host -------------------------------------------------------------

TEST(StrictHostTest, StartBeforePluginMessageOneIsABreach) {
  // Builds its own host, because the fixture would already have sent message 1.
  Host host;
  ASSERT_TRUE(host.OpenLibrary(HOST_PROBE_PLUGIN));
  host.Load();
  host.Start();
  EXPECT_EQ(TextsOf<Breach>(host.effects()),
            std::vector<std::string>{"start called before plug-in message 1"});
}

// A read entry that answers true but leaves some of its tag's data unread
// took the rest for something else: the load is refused at that byte.
TEST_F(LoadedHostTest, AReadThatLeavesDataUnreadFailsTheLoad) {
  hostsim::DocumentRecord record;
  record.name = "Doc";
  hostsim::ObjectRecord& object = record.objects.emplace_back();
  object.name = "Cube";
  hostsim::TagRecord& probe = object.tags.emplace_back();
  probe.plugin_id = 1000001;
  probe.name = "Probe";
  HostStream data;
  // Each integer takes five bytes in the stream, ten together. The read stops after five, which is
  // the "read 5 of 10" in the expected error.
  data.WriteInt32(1);
  data.WriteInt32(2);
  probe.private_data = data.bytes;
  // The process id keeps test processes that run at the same time from sharing a file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("kestrove-unread-" + std::to_string(getpid()) + ".ksdf");
  const std::vector<uint8_t> bytes = hostsim::EncodeDocumentFile(record);
  // The stream is a temporary that closes at the end of this statement, so the bytes are in the
  // file before it is loaded.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::string error;
  // Not a fatal check, so that the removal of the file below is reached even when it fails.
  EXPECT_EQ(host.LoadDocument(file, &error), nullptr);
  std::filesystem::remove(file);
  EXPECT_NE(
      error.find("tag \"Probe\" of object \"Cube\": its read entry left private data unread (read 5 of 10)"),
      std::string::npos)
      << error;
  // The half-read document must not remain in the host.
  EXPECT_EQ(host.Documents().size(), 1u) << "only the test's own document";
}

TEST(StrictHostTest, APlugInThatRefusedItsLoadIsCalledNoMore) {
  hostsim::HostOptions options;
  // Has to be set before the host is constructed from these options.
  options.pass_library_path = false;  // the probe refuses such a load
  Host host(options);
  ASSERT_TRUE(host.OpenLibrary(HOST_PROBE_PLUGIN));
  EXPECT_EQ(host.Load(), HOST_ANSWER_REFUSED);
  // After the refusal the lifecycle calls answer unknown, a second load included, and none of them
  // counts as a breach.
  EXPECT_EQ(host.PluginMessage(HOST_PLUGIN_MESSAGE_LOAD_RESOURCE), HOST_ANSWER_UNKNOWN);
  EXPECT_EQ(host.Start(), HOST_ANSWER_UNKNOWN);
  EXPECT_EQ(host.End(), HOST_ANSWER_UNKNOWN);
  EXPECT_EQ(host.Load(), HOST_ANSWER_UNKNOWN);
  EXPECT_TRUE(host.Plugins().empty());
  EXPECT_FALSE(host.HasBreach());
  EXPECT_EQ(TextsOf<HostMessage>(host.effects()).at(1),
            "plug-in message not called: the plug-in refused its load");
  // The probe calls the tables it kept as it is unloaded.
  host.Shutdown();
  // The breach appears only during the shutdown, since HasBreach was still false just before it.
  EXPECT_EQ(TextsOf<Breach>(host.effects()),
            std::vector<std::string>{"console.print_line called after the plug-in refused its load"});
}

TEST_F(LoadedHostTest, HandlesUsedAfterTheirOwnerIsGoneAreBreaches) {
  HostString* string = tables.strings->create("twice");
  tables.strings->destroy(string);
  // The repeated destroy is reported as a breach and does not end the run.
  tables.strings->destroy(string);
  HostNode* object = host.CreateObject(document, "Cube");
  HostContainer* container = tables.nodes->data_container(object);
  host.DeleteNode(object);
  // The container belonged to the deleted object, so the read has to fall back to the default
  // given. -7 is no mode used here, which makes the fallback recognisable.
  EXPECT_EQ(tables.containers->get_int32(container, HOST_OBJECT_SHOW_IN_EDITOR, -7), -7);
  EXPECT_EQ(Breaches(), (std::vector<std::string>{
                            "strings.destroy: destroyed twice, or never made by the host",
                            "containers.get_int32: the container is not live (its owner is gone)"}));
}

TEST_F(LoadedHostTest, LastEndWithALiveTagIsABreachAndShutdownReleasesIt) {
  host.CreateTag(host.CreateObject(document, "Cube"), kProbeTagId);
  EXPECT_EQ(host.LiveTagInstances(), 1u);
  // The last end reports the live tag but leaves it alone; the shutdown below is what releases it.
  host.End();
  EXPECT_EQ(Breaches(), std::vector<std::string>{"the last end came with 1 tag instances unreleased"});
  host.Shutdown();
  EXPECT_EQ(host.LiveTagInstances(), 0u);
  EXPECT_EQ(host.allocator().LiveCount(), 0u);
}

TEST_F(LoadedHostTest, ACleanRunReleasesEverythingWithoutBreach) {
  HostNode* tag = host.CreateTag(host.CreateObject(document, "Cube"), kProbeTagId);
  ASSERT_NE(tag, nullptr);
  // The probe's tag holds one block from the host's allocator, so the zero further down shows that
  // it was freed.
  EXPECT_EQ(host.allocator().LiveCount(), 1u);
  // Deleting the document takes the object and its tag along, so the end that follows finds
  // nothing live.
  host.DeleteNode(document);
  EXPECT_EQ(host.allocator().LiveCount(), 0u);
  EXPECT_EQ(host.End(), HOST_ANSWER_TRUE);
  host.CloseLibrary();
  EXPECT_FALSE(host.HasBreach());
  // Read after the library is closed, so the log must not depend on anything in the library.
  const std::vector<Registration> registrations = host.effects().Of<Registration>();
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_EQ(registrations[0].id, kProbeTagId);
  EXPECT_EQ(registrations[0].name, "Probe");
  EXPECT_TRUE(registrations[0].accepted);
  EXPECT_EQ(registrations[0].reason, "");
}

// ---- a plug-in's global data -------------------------------------------------

// The static writer's tag type, and the plug-in messages that pick the hook
// that writes its global (tests/static_writing_plugin.cpp).
constexpr int32_t kStaticWriterTagId = 1000003;
// The message for the case in which none of the hooks writes, next to 1001 to 1003 in the table
// further down.
constexpr int32_t kNoHookWrites = 1004;

// Starts the static writer with writing_hook picked, then makes its tag on an
// object and evaluates the document twice.
void RunStaticWriter(Host& host, int32_t writing_hook) {
  ASSERT_TRUE(host.OpenLibrary(STATIC_WRITING_PLUGIN));
  ASSERT_EQ(host.Load(), HOST_ANSWER_TRUE);
  ASSERT_EQ(host.PluginMessage(HOST_PLUGIN_MESSAGE_LOAD_RESOURCE), HOST_ANSWER_TRUE);
  // The hook is picked before the start, so that the choice is in place when the tag is allocated.
  ASSERT_EQ(host.PluginMessage(writing_hook), HOST_ANSWER_TRUE);
  ASSERT_EQ(host.Start(), HOST_ANSWER_TRUE);
  HostNode* document = host.CreateDocument("Doc");
  ASSERT_NE(host.CreateTag(host.CreateObject(document, "Cube"), kStaticWriterTagId), nullptr);
  host.Evaluate(document);
  // The second evaluation lets a caller see whether the global changed between two runs of the
  // tag.
  host.Evaluate(document);
}

// The library's path as a pattern that matches it literally.
std::string LiteralPattern(const std::string& text) {
  std::string pattern;
  for (const char c : text) {
    // Puts a backslash before each character with a meaning in a pattern, so "/a/b.so" becomes
    // "/a/b\.so" and its dot matches just a dot.
    if (std::strchr(".[]{}()*+?^$|\\", c) != nullptr) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

struct WritingHookCase {
  const char* name;
  int32_t message;
};

// Lets GoogleTest print the hook's name for the parameter.
void PrintTo(const WritingHookCase& hook, std::ostream* os) {
  *os << hook.name;
}

// The names also become test name suffixes, so they have to be unique and made of letters and
// digits.
const WritingHookCase kWritingHooks[] = {{"Allocate", 1001}, {"Init", 1002}, {"Execute", 1003}};

class WritingHookTest : public ::testing::TestWithParam<WritingHookCase> {};

TEST_P(WritingHookTest, StopsTheHostAtTheWriteNamingTheLibrary) {
  // The statement runs in a child process, and the host is created inside it, so the abort leaves
  // this process untouched. The address differs from run to run and is matched as any hexadecimal
  // number.
  EXPECT_DEATH(
      {
        Host host;
        RunStaticWriter(host, GetParam().message);
      },
      "^kestrove host: " + LiteralPattern(STATIC_WRITING_PLUGIN) +
          " wrote to its global data at 0x[0-9a-f]+ outside a call of its entry point\n$");
}

INSTANTIATE_TEST_SUITE_P(Hooks, WritingHookTest, ::testing::ValuesIn(kWritingHooks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GlobalDataTest, TheEntryPointWritesItsOwnStateUnderTheProtection) {
  Host host;
  RunStaticWriter(host, kNoHookWrites);
  // Shows that protection was really in force, without which the clean run would prove nothing.
  EXPECT_FALSE(host.ProtectedGlobalData().empty());
  // The tag prints the global once per evaluation, and 0 both times means no hook changed it.
  EXPECT_EQ(TextsOf<ConsoleLine>(host.effects()), (std::vector<std::string>{"0", "0"}));
  host.Shutdown();
  EXPECT_FALSE(host.HasBreach());
}

TEST(GlobalDataTest, WithTheProtectionOffAHookMayWriteAGlobal) {
  HostOptions options;
  options.protect_global_data = false;
  Host host(options);
  // 1003 picks the execute hook, the same choice that stops the host when protection is on.
  RunStaticWriter(host, 1003);
  EXPECT_TRUE(host.ProtectedGlobalData().empty());
  // Two evaluations run the hook twice, and the printed count shows that both writes took effect
  // and lasted.
  EXPECT_EQ(TextsOf<ConsoleLine>(host.effects()), (std::vector<std::string>{"1", "2"}));
}

// ---- effects -----------------------------------------------------------------

// A write names its node's document; a console line keeps the plug-in's text whole.
TEST_F(LoadedHostTest, EffectsKeepTheirFields) {
  HostNode* object = host.CreateObject(document, "Cube");
  HostParamId* id = ids.id_create(HOST_OBJECT_SHOW_IN_RENDER, 0, 0);
  HostValue* value = tables.values->create_int32(1);
  EXPECT_EQ(tables.nodes->set_parameter(object, id, value, 0), 1);
  // The smallest 64-bit integer is written as a subtraction because 9223372036854775808 on its own
  // does not fit a long long.
  HostString* line = tables.strings->from_int64(-9223372036854775807LL - 1);
  tables.console->print_line(line);
  // The string is destroyed before the log is read, so the console effect must hold its own copy
  // of the text.
  tables.strings->destroy(line);
  tables.values->destroy(value);
  ids.id_destroy(id);

  const std::vector<Effect>& all = host.effects().all();
  // A fatal check, because the size is unsigned and size() - 2 would wrap around on a shorter log.
  ASSERT_GE(all.size(), 2u);
  // Effects are logged in the order of the calls, so the write is second to last and the console
  // line last. Counting from the end ignores what the fixture's set-up logged before.
  const auto* write = std::get_if<ParameterWrite>(&all[all.size() - 2]);
  ASSERT_NE(write, nullptr);
  EXPECT_EQ(write->node, "Cube");
  EXPECT_EQ(write->document, "Doc");
  EXPECT_EQ(write->id, HOST_OBJECT_SHOW_IN_RENDER);
  EXPECT_EQ(IntegerOf(write->value), 1);
  EXPECT_EQ(write->route, WriteRoute::kSetParameter);
  const auto* console = std::get_if<ConsoleLine>(&all.back());
  ASSERT_NE(console, nullptr);
  EXPECT_EQ(console->text, "-9223372036854775808");
}

}  // namespace
}  // namespace hostsim
