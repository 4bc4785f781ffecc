/*
 * Puts checked buffers under std::cout and std::cerr for as long as a StandardStreams lives. Text
 * collects in a DescriptorBuffer until it is full, flushed or, when line-buffered, given a
 * newline; WriteOut then sends it to the descriptor. The first failure stays in failure_, and
 * Finish turns it into the exit status. Finish has to run before the destructor, which puts the
 * old buffers back without flushing.
 */
#include "hostsim/cli/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "hostsim/cli/printable_text.h"

namespace kestrove_cli {

namespace {

// Whether descriptor was closed; if so /dev/null now holds its number.
bool HoldIfClosed(int descriptor) {
  if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) return false;
  const int held = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  // The lowest free number is the one that was closed, since the lower ones
  // were held first.
  if (held != descriptor && held >= 0) {
    dup2(held, descriptor);
    close(held);
  }
  return true;
}

}  // namespace

DescriptorBuffer::DescriptorBuffer(int descriptor, int failure, bool line_buffered)
    : descriptor_(descriptor), failure_(failure), line_buffered_(line_buffered) {
  setp(buffer_, buffer_ + sizeof buffer_);
}

// Called when the buffer is full. WriteOut empties it, so there is room for the character; an eof
// character asks only for the flush.
DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type character) {
  if (WriteOut() != 0) return traits_type::eof();
  if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
  *pptr() = traits_type::to_char_type(character);
  pbump(1);
  if (line_buffered_ && traits_type::to_char_type(character) == '\n' && WriteOut() != 0)
    return traits_type::eof();
  return character;
}

std::streamsize DescriptorBuffer::xsputn(const char* text, std::streamsize count) {
  const std::streamsize put = std::streambuf::xsputn(text, count);
  // The result of WriteOut is not part of the returned count; a failure stays in failure_ and
  // makes the next flush fail.
  if (line_buffered_ && std::memchr(text, '\n', static_cast<size_t>(put)) != nullptr) WriteOut();
  return put;
}

void DescriptorBuffer::WriteHeldBytes() const {
  const char* next = pbase();
  while (failure_ == 0 && next < pptr()) {
    const ssize_t written = write(descriptor_, next, static_cast<size_t>(pptr() - next));
    if (written <= 0 && errno != EINTR) return;
    if (written > 0) next += written;
  }
}

int DescriptorBuffer::sync() {
  return WriteOut();
}

int DescriptorBuffer::WriteOut() {
  const char* next = pbase();
  while (failure_ == 0 && next < pptr()) {
    const ssize_t written = write(descriptor_, next, static_cast<size_t>(pptr() - next));
    if (written > 0) {
      next += written;
    } else if (written == 0) {
      // A write of 0 bytes sets no errno, so EIO stands for it; without a reason the loop would go
      // on.
      failure_ = EIO;
    } else if (errno != EINTR) {
      failure_ = errno;
    }
  }
  // The buffer is emptied after a failure too, so later output is dropped instead of piling up.
  setp(buffer_, buffer_ + sizeof buffer_);
  return failure_ == 0 ? 0 : -1;
}

// Members are initialised in the order they are declared, which holds descriptors 0, 1 and 2 in
// turn, as HoldIfClosed needs.
StandardStreams::StandardStreams()
    : input_closed_(HoldIfClosed(STDIN_FILENO)),
      output_closed_(HoldIfClosed(STDOUT_FILENO)),
      output_(STDOUT_FILENO, output_closed_ ? EBADF : 0, isatty(STDOUT_FILENO) != 1),
      errors_(STDERR_FILENO, HoldIfClosed(STDERR_FILENO) ? EBADF : 0, false),
      previous_output_(std::cout.rdbuf(&output_)),
      previous_errors_(std::cerr.rdbuf(&errors_)) {}

StandardStreams::~StandardStreams() {
  // Must happen before the member buffers are destroyed, or the global streams would point at
  // freed ones.
  std::cout.rdbuf(previous_output_);
  std::cerr.rdbuf(previous_errors_);
}

int StandardStreams::Finish(int status) {
  std::cout.flush();
  std::cerr.flush();
  if (output_.failure() != 0) {
    ErrorLine(std::cerr, std::string("kestrove host: cannot write standard output: ") +
                             std::strerror(output_.failure()));
    return kOutputFailedStatus;
  }
  // With standard error lost there is nowhere to say so, and only the status tells.
  if (errors_.failure() != 0) return kOutputFailedStatus;
  return status;
}

}  // namespace kestrove_cli
