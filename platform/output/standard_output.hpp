#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The longest line the layer takes in one piece. Lines are short and fixed,
// so they live on the stack; the formatter checks at compile time that a
// format cannot outgrow this.
inline constexpr std::size_t max_line_length = 256;

// What became of one line handed to standard output. `error` is the native
// error number of the write that failed (errno on POSIX, GetLastError() on
// Windows), or 0 when the whole line went out.
struct WriteResult {
  std::ptrdiff_t bytes_written;
  int error;
};

// Hands one complete line to the standard output the process started with.
// A write that takes only part of the line is followed by writes of the rest;
// a real error drops the rest of this line and is reported, nothing else.
// Precondition: line.size() <= max_line_length.
WriteResult write_standard_output(std::string_view line) noexcept;

}  // namespace platform
