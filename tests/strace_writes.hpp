#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace strace_writes {

// One write(2) as strace shows it: what was handed over, and what came of it.
struct TracedWrite {
  long fd = 0;
  std::string data{};
  long result = 0;
  std::string error{};  // the errno name when result is -1

  bool operator==(const TracedWrite&) const = default;
};

// On one line and escaped, so that a failure shows which bytes went where.
void PrintTo(const TracedWrite& write, std::ostream* out);

// One line of an `strace -xx -e trace=write` log, with or without the pid
// that -f puts first; nothing when the line is not such a write.
std::optional<TracedWrite> parse_write(std::string line);

}  // namespace strace_writes
