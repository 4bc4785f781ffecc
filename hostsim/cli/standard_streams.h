// The program's standard streams, checked. A stream that is closed at the
// start is held by /dev/null, so that no file the run opens takes its number
// and receives what was meant for the stream. Standard output and standard
// error are written through buffers that keep the first failed write's
// reason: output that is lost (a closed stream, a full disk, an I/O error)
// ends the run with exit status 2 instead of passing for a clean run.
// Standard output is line-buffered when it is not a terminal, so that a
// crash loses no line already shown.
#ifndef KESTROVE_HOSTSIM_CLI_STANDARD_STREAMS_H
#define KESTROVE_HOSTSIM_CLI_STANDARD_STREAMS_H

#include <streambuf>

namespace kestrove_cli {

// The exit status of a run whose output could not be written.
inline constexpr int kOutputFailedStatus = 2;

// Writes what it buffers to a file descriptor, whole; after a write fails it
// writes nothing more and every flush fails.
class DescriptorBuffer : public std::streambuf {
 public:
  // failure: the reason to start with (a closed descriptor's EBADF), or 0.
  // A line-buffered one writes out at the end of each line.
  DescriptorBuffer(int descriptor, int failure, bool line_buffered);

  // errno of the first failed write, 0 while none failed.
  int failure() const { return failure_; }
  // Writes what it holds and changes nothing: safe in a signal handler.
  void WriteHeldBytes() const;

 protected:
  int_type overflow(int_type character) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  int WriteOut();

  int descriptor_;
  int failure_;
  bool line_buffered_;
  char buffer_[4096];
};

// For its lifetime std::cout and std::cerr write through DescriptorBuffers.
class StandardStreams {
 public:
  StandardStreams();
  ~StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  bool input_closed() const { return input_closed_; }
  bool output_closed() const { return output_closed_; }

  // Flushes both streams: status, or kOutputFailedStatus when a write
  // failed, saying so on standard error if that still works.
  int Finish(int status);
  // What standard output holds, written from a crash's signal handler.
  void WriteHeldOutput() const { output_.WriteHeldBytes(); }

 private:
  bool input_closed_;
  bool output_closed_;
  DescriptorBuffer output_;
  DescriptorBuffer errors_;
  std::streambuf* previous_output_;
  std::streambuf* previous_errors_;
};

}  // namespace kestrove_cli

#endif
