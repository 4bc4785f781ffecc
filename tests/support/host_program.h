// The command-line program as a user runs it: the built kestrove-host started
// in a folder of its own, with what it printed and how it ended.
#ifndef KESTROVE_TESTS_SUPPORT_HOST_PROGRAM_H
#define KESTROVE_TESTS_SUPPORT_HOST_PROGRAM_H

#include <filesystem>
#include <string>

namespace kestrove_test {

struct HostRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The first lines of most scripts: the plug-in started, a document with a
// tag "blink" on Cube.
inline constexpr const char* kStarted =
    "load\nmessage 1\nstart\ndocument Scene\nobject Cube\ntag blink Cube\n";

// The same at 25 fps with a Lamp beside the Cube, the tag listing frame 10.
inline constexpr const char* kTwoFrames =
    "load\nmessage 1\nstart\ndocument Scene\nrate 25\nobject Cube\nobject Lamp\ntag blink Cube\n"
    "set blink KESTROVE_FRAME 10\npress blink KESTROVE_ADD_FRAME\n";

std::string ReadFile(const std::filesystem::path& path);

// The built kestrove-host, for a test that starts it in a way of its own.
std::filesystem::path HostProgram();

// The folder of the examples' scripts and their expected output.
std::filesystem::path Examples();

// The folder a run of this process works in; it is gone after the run.
std::filesystem::path RunFolder();

// Runs the program with arguments, input on its standard input, in a folder
// of its own (files a script saves land there and go with it).
HostRun RunHost(const std::string& arguments, const std::string& input = "");

// A path on the command line, and on a script's line.
std::string Quote(const std::filesystem::path& path);
std::string ScriptQuote(const std::filesystem::path& path);

}  // namespace kestrove_test

#endif
