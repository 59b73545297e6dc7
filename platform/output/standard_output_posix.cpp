#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "standard_output.hpp"

namespace platform {
namespace {

// A reader that has gone away must cost this process a failed write (EPIPE),
// not its life, so that later lines are still attempted and the exit status
// stays 0. Done during start-up, before main, once.
const bool broken_pipe_ignored = [] {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  return sigaction(SIGPIPE, &ignore, nullptr) == 0;
}();

// Standard output may be non-blocking (a descriptor shared with another
// process): rather than lose the line, wait until it can take more.
int wait_until_writable() noexcept {
  pollfd output{STDOUT_FILENO, POLLOUT, 0};
  while (poll(&output, 1, -1) < 0) {
    if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace

WriteResult write_standard_output(std::string_view line) noexcept {
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t result = write(STDOUT_FILENO, line.data() + written, line.size() - written);
    if (result >= 0) {
      // A short write is not a failure: the rest of the line goes next.
      written += static_cast<std::size_t>(result);
      continue;
    }
    const int error = errno;
    if (error == EINTR) {
      continue;
    }
    if (error == EAGAIN || error == EWOULDBLOCK) {
      if (const int poll_error = wait_until_writable(); poll_error != 0) {
        return {static_cast<std::ptrdiff_t>(written), poll_error};
      }
      continue;
    }
    return {static_cast<std::ptrdiff_t>(written), error};
  }
  return {static_cast<std::ptrdiff_t>(written), 0};
}

}  // namespace platform
