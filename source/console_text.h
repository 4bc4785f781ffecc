// The lines the tag prints on the host's console, as values: literal pieces
// and numbers in order. The host makes one string of each piece and joins
// them (console_line.h), so every line costs the host the same calls as it
// is built, and a test reads the texts without a host.
#ifndef KESTROVE_SOURCE_CONSOLE_TEXT_H
#define KESTROVE_SOURCE_CONSOLE_TEXT_H

#include <stdint.h>

struct ConsoleText {
  // A literal, or the number when text is null.
  struct Piece {
    const char* text;
    int64_t number;
  };
  static constexpr int32_t kMostPieces = 6;

  // The first piece is always a literal.
  Piece pieces[kMostPieces];
  int32_t count;
};

// Add frame and Add current frame.
ConsoleText FrameAlreadyDefined(int64_t frame);
ConsoleText NoMemoryForFrame(int64_t frame);
// Add current frame: the host could not tell the document's time or frame rate.
ConsoleText CurrentFrameUnreadable();

// Add frames.
ConsoleText PatternNeedsOrder();
ConsoleText PatternTooLarge(int64_t frames);
// A random pattern is drawn only as far as the limit: its full count is not known.
ConsoleText RandomPatternTooLarge();
ConsoleText NoMemoryForPattern(int64_t frames);
// Counts the frames added and those of the pattern listed already.
ConsoleText FramesAdded(int64_t added, int64_t already_listed);

// Shift frames: offset would take frame out of the frame range.
ConsoleText ShiftOutOfRange(int32_t offset, int64_t frame);
ConsoleText FramesShifted(int64_t frames, int32_t offset);
ConsoleText NothingToShiftInAnEmptyList();
ConsoleText NothingToShiftByZero();

// Remove frame: position is the drop-down's selected key, which no listed
// frame has.
ConsoleText NoFrameAtPosition(int32_t position);

// Remove all frames.
ConsoleText FramesRemoved(int64_t frames);

// A button press the host gave no id that can be read.
ConsoleText UnknownButton();

// Convert to keyframes. Parameter is the visibility left unchanged (901 or
// 902); reason says what the host refused.
ConsoleText BakeStarted();
ConsoleText BakeLeftVisibilityUnchanged(int32_t parameter, const char* reason);
ConsoleText BakeWithoutObject();
ConsoleText BakeCouldNotReadObjectLists();
ConsoleText BakeHadNoMemoryForObjectLists();
// The listed object at place (from 1) delayed by offset frames would have
// keys outside the frame range.
ConsoleText BakeDelayLeavesFrameRange(int64_t place, int64_t offset);
// A bake of an empty list: the old tracks it removed, by visibility, and the
// objects that had any of them.
ConsoleText BakeRemovedTracksOfEmptyList(int64_t editor_tracks, int64_t render_tracks, int64_t objects);

// Loading a document: the tag's data is of a version this plug-in does not read.
ConsoleText UnknownFrameDataVersion(int32_t version, int32_t readable_version);

#endif
