// The command-line program as a person meets it: its version, and the
// interactive mode at a terminal (a pseudo-terminal here) against the same
// lines from a pipe, which run as a script does.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

struct Finished {
  int status = -1;
  std::string output;
};

// Everything the terminal shows until the program ends, answering each of
// the expected prompts with the next line of typed input.
class TerminalSession {
 public:
  TerminalSession() {
    pid_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      execl(KESTROVE_HOST_PROGRAM, KESTROVE_HOST_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~TerminalSession() {
    if (terminal_ >= 0) close(terminal_);
    if (pid_ > 0 && !finished_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool started() const { return pid_ > 0 && terminal_ >= 0; }

  // Reads until TEXT has been shown since the last wait. The minute is for a
  // loaded machine: the sanitizer trees run this beside other test programs.
  bool WaitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (shown_.find(text, waited_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !ReadSome()) return false;
    }
    waited_ = shown_.find(text, waited_) + text.size();
    return true;
  }

  void Type(const std::string& keys) {
    ASSERT_EQ(write(terminal_, keys.data(), keys.size()), ssize_t(keys.size()));
  }

  Finished End() {
    while (ReadSome()) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    finished_ = true;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, shown_};
  }

  const std::string& shown() const { return shown_; }

 private:
  bool ReadSome() {
    pollfd ready{terminal_, POLLIN, 0};
    if (poll(&ready, 1, 60000) <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(terminal_, buffer, sizeof buffer);
    if (got <= 0) return false;
    shown_.append(buffer, static_cast<size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int terminal_ = -1;
  bool finished_ = false;
  std::string shown_;
  size_t waited_ = 0;
};

// The program with ARGUMENTS and INPUT on its standard input through a pipe,
// both outputs together. INPUT is a format of printf(1), which turns the
// backslash sequences \n and \033 into a line break and an Escape.
Finished RunWithPipe(const std::string& arguments, const std::string& input) {
  const std::string command = "printf '" + input + "' | '" KESTROVE_HOST_PROGRAM "' " + arguments + " 2>&1";
  Finished run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(CliTerminalTest, VersionIsTheProjectsOwn) {
  const Finished run = RunWithPipe("--version", "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "kestrove-host " KESTROVE_VERSION "\n");
}

TEST(CliTerminalTest, TerminalGetsABannerAPromptAndHistory) {
  TerminalSession session;
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitFor("kestrove-host " KESTROVE_VERSION ", the stand-in host")) << session.shown();
  ASSERT_TRUE(session.WaitFor("kestrove> ")) << session.shown();
  session.Type("help quit\r");
  ASSERT_TRUE(session.WaitFor("Stops reading actions")) << session.shown();
  ASSERT_TRUE(session.WaitFor("kestrove> ")) << session.shown();
  // The Up arrow brings the last line back; Enter runs it again.
  session.Type("\x1b[A\r");
  ASSERT_TRUE(session.WaitFor("Stops reading actions")) << session.shown();
  ASSERT_TRUE(session.WaitFor("kestrove> ")) << session.shown();
  // A mistyped line is reported and the session goes on.
  session.Type("frobnicate\r");
  ASSERT_TRUE(session.WaitFor("line 3: frobnicate: expected one of the actions")) << session.shown();
  ASSERT_TRUE(session.WaitFor("kestrove> ")) << session.shown();
  session.Type("\x04");
  const Finished run = session.End();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("end of run: clean"), std::string::npos) << run.output;
}

TEST(CliTerminalTest, PipeIsReadPlainlyWithoutBannerOrEditing) {
  // The escape sequence of the Up arrow is no key in a pipe: it is the text
  // of a line, which is no action, and the run stops there as a script's does.
  const Finished run = RunWithPipe("", "help quit\\n\\033[A\\nhelp quit\\n");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(run.output.find("stand-in host:"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("kestrove> "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("> help quit"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("line 2: "), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("line 3"), std::string::npos) << run.output;
}

}  // namespace
