// The console lines a button or a load prints, tested directly: the texts
// the README and the panel's users read, with the numbers where they go.
#include "source/console_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "host/abi/ids.h"

namespace {

// As the host joins the pieces: a number is its value only.
std::string Joined(const ConsoleText& text) {
  // Starts empty and grows by plain concatenation, with no separator or padding between pieces.
  // Spaces and punctuation therefore have to be inside the literals: "Added ", 11 and " frames"
  // join to "Added 11 frames".
  std::string line;
  // A null text pointer is what marks a piece as a number; an empty but non-null text still counts
  // as a literal and adds nothing. Only the first count pieces are read, and count is trusted
  // here, so the test checks its bounds before calling.
  for (int32_t i = 0; i < text.count; ++i)
    line += text.pieces[i].text ? text.pieces[i].text : std::to_string(text.pieces[i].number);
  return line;
}

// One row of the table: the built message and the exact line it must join to. The name becomes the
// last part of the test's name, so it must be unique in the table and use only letters, digits and
// underscores. Rows are copied around by value before a test runs, so the text pointers inside the
// pieces must outlive the call that built them, as string literals do.
struct TextCase {
  const char* name;
  ConsoleText text;
  const char* line;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// TextCase. Without it, a failure would show the parameter as raw bytes instead of the row's name.
void PrintTo(const TextCase& test_case, std::ostream* os) {
  *os << test_case.name;
}

// Holds no state of its own; it only ties the parameter type to the test.
class ConsoleTextTest : public testing::TestWithParam<TextCase> {};

// The ASSERT checks come first because each one ends the test on failure, before the later lines
// index into the pieces.
TEST_P(ConsoleTextTest, ReadsAsTheLineTheUserSees) {
  const TextCase& c = GetParam();
  // Rules out an empty message, so that reading pieces[0] below is meaningful.
  ASSERT_GT(c.text.count, 0);
  ASSERT_LE(c.text.count, ConsoleText::kMostPieces);
  ASSERT_NE(c.text.pieces[0].text, nullptr) << "the host's line starts from a literal";
  // The left side is a std::string, so this compares characters, not pointers.
  EXPECT_EQ(Joined(c.text), c.line);
}

// Counts of 1 and -1 take the singular "frame", while 0 and 11 take the plural. The shift rows sit
// just past the 32-bit limits: 2147483643 + 5 is one above the maximum, and -1 - 2147483648 is one
// below the minimum. The delay of -6000000000 needs more than 32 bits. For removed tracks the
// arguments are editor tracks, render tracks and objects, so (2, 1, 2) reads as 3 tracks from 2
// objects, and a zero count drops that kind from the wording.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConsoleTextTest,
    testing::Values(
        TextCase{"FrameAlreadyDefined", FrameAlreadyDefined(-20), "Given frame already defined -20"},
        TextCase{"NoMemoryForFrame", NoMemoryForFrame(30),
                 "Not enough memory to add frame 30; nothing was added"},
        TextCase{"CurrentFrameUnreadable", CurrentFrameUnreadable(),
                 "Cannot read the current frame; nothing was added"},
        TextCase{"PatternNeedsOrder", PatternNeedsOrder(), "Pattern needs From <= To and Every >= 1"},
        TextCase{"PatternTooLarge", PatternTooLarge(100001),
                 "Pattern would add 100001 frames; at most 100000 can be added at once"},
        TextCase{"RandomPatternTooLarge", RandomPatternTooLarge(),
                 "Pattern would add more than 100000 frames; at most 100000 can be added at once"},
        TextCase{"NoMemoryForPattern", NoMemoryForPattern(11),
                 "Not enough memory to add 11 frames; nothing was added"},
        TextCase{"FramesAddedNoneListed", FramesAdded(11, 0), "Added 11 frames"},
        TextCase{"OneFrameAdded", FramesAdded(1, 0), "Added 1 frame"},
        TextCase{"FramesAddedSomeListed", FramesAdded(0, 11), "Added 0 frames, 11 already defined"},
        TextCase{"OneFrameAddedOneListed", FramesAdded(1, 1), "Added 1 frame, 1 already defined"},
        TextCase{"NoMemoryForOneFrame", NoMemoryForPattern(1),
                 "Not enough memory to add 1 frame; nothing was added"},
        TextCase{"ShiftOutOfRangeUp", ShiftOutOfRange(5, 2147483643),
                 "Shift by 5 would take frame 2147483643 out of the frame range"},
        TextCase{"ShiftOutOfRangeDown", ShiftOutOfRange(INT32_MIN, -1),
                 "Shift by -2147483648 would take frame -1 out of the frame range"},
        TextCase{"FramesShifted", FramesShifted(3, -12), "Shifted 3 frames by -12"},
        TextCase{"OneFrameShifted", FramesShifted(1, 1), "Shifted 1 frame by 1"},
        TextCase{"NothingToShiftInAnEmptyList", NothingToShiftInAnEmptyList(),
                 "Nothing to shift: the frame list is empty"},
        TextCase{"NothingToShiftByZero", NothingToShiftByZero(), "Nothing to shift: Shift by is 0"},
        TextCase{"NoFrameAtPosition", NoFrameAtPosition(-1), "No frame at position -1; nothing was removed"},
        TextCase{"FramesRemoved", FramesRemoved(11), "Removed 11 frames"},
        TextCase{"OneFrameRemoved", FramesRemoved(1), "Removed 1 frame"},
        TextCase{"UnknownButton", UnknownButton(), "Kestrove could not tell which button was pressed"},
        TextCase{"BakeStarted", BakeStarted(), "ConvertToKeyframes."},
        TextCase{"BakeLeftEditor",
                 BakeLeftVisibilityUnchanged(HOST_OBJECT_SHOW_IN_EDITOR, "the host made no track"),
                 "Bake left the editor visibility unchanged: the host made no track"},
        TextCase{"BakeLeftRender",
                 BakeLeftVisibilityUnchanged(HOST_OBJECT_SHOW_IN_RENDER, "the host refused a key"),
                 "Bake left the render visibility unchanged: the host refused a key"},
        TextCase{"BakeWithoutObject", BakeWithoutObject(),
                 "Bake left both visibilities unchanged: the tag is on no object"},
        TextCase{"BakeCouldNotReadObjectLists", BakeCouldNotReadObjectLists(),
                 "Bake left the listed and opposite objects unchanged: the host could not read their lists"},
        TextCase{
            "BakeHadNoMemoryForObjectLists", BakeHadNoMemoryForObjectLists(),
            "Bake left the listed and opposite objects unchanged: the host gave no memory for their lists"},
        TextCase{
            "BakeDelayLeavesFrameRange", BakeDelayLeavesFrameRange(3, -6000000000),
            "Bake left listed object 3 unchanged: delayed by -6000000000 frames, its keys would leave the "
            "frame range"},
        TextCase{
            "BakeDelayOfOneFrameLeavesFrameRange", BakeDelayLeavesFrameRange(1, -1),
            "Bake left listed object 1 unchanged: delayed by -1 frame, its keys would leave the frame range"},
        TextCase{"BakeRemovedNoTrack", BakeRemovedTracksOfEmptyList(0, 0, 0),
                 "Bake removed no visibility track: the frame list is empty"},
        TextCase{"BakeRemovedBothTracks", BakeRemovedTracksOfEmptyList(1, 1, 1),
                 "Bake removed 2 editor and render visibility tracks from 1 object: the frame list is empty"},
        TextCase{"BakeRemovedOneEditorTrack", BakeRemovedTracksOfEmptyList(1, 0, 1),
                 "Bake removed 1 editor visibility track from 1 object: the frame list is empty"},
        TextCase{"BakeRemovedRenderTracks", BakeRemovedTracksOfEmptyList(0, 3, 3),
                 "Bake removed 3 render visibility tracks from 3 objects: the frame list is empty"},
        TextCase{
            "BakeRemovedTracksOfSomeObjects", BakeRemovedTracksOfEmptyList(2, 1, 2),
            "Bake removed 3 editor and render visibility tracks from 2 objects: the frame list is empty"},
        TextCase{"UnknownFrameDataVersion", UnknownFrameDataVersion(2, 1),
                 "Kestrove cannot read frame data of version 2; it reads version 1"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

}  // namespace
