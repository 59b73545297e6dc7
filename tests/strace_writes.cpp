/*
 * Turns the lines of an `strace -xx -e trace=write` log into TracedWrite values, and prints them
 * for gtest failure messages. parse_write blanks the punctuation and then reads the line as words:
 * pid, call, descriptor, data, count, "=" and result. The data is decoded from its \xHH escapes
 * and must have the length strace reported. After a negative result, the next word is taken as the
 * errno name.
 */
#include "strace_writes.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string_view>
#include <utility>

namespace strace_writes {
namespace {

// strace -xx shows data as \xHH escapes only.
std::optional<std::string> decode_hex_escapes(std::string_view escaped) {
  std::string data{};
  // Each escape is exactly four characters; the loop stops at the first text that is not one.
  for (; escaped.size() >= 4 && escaped.starts_with("\\x"); escaped.remove_prefix(4)) {
    unsigned byte = 0;
    // Both digits must be consumed, so an escape with a non-hex digit is rejected.
    if (std::from_chars(escaped.data() + 2, escaped.data() + 4, byte, 16).ptr !=
        escaped.data() + 4) {
      return std::nullopt;
    }
    data.push_back(static_cast<char>(byte));
  }
  // Leftover text means the data was not all escapes; empty input decodes to empty data.
  return escaped.empty() ? std::optional(data) : std::nullopt;
}

}  // namespace

void PrintTo(const TracedWrite& write, std::ostream* out) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  *out << "write(" << write.fd << ", \"";
  // Bytes outside printable ASCII print as \xHH, so a mismatch stays readable in the test output.
  for (const char c : write.data) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      *out << "\\n";
    } else if (c == '\\' || c == '"') {
      *out << '\\' << c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      *out << c;
    } else {
      *out << "\\x" << kHexDigits[byte >> 4U] << kHexDigits[byte & 0xfU];
    }
  }
  *out << "\", " << write.data.size() << ") = " << write.result;
  if (!write.error.empty()) {
    *out << ' ' << write.error;
  }
}

// `[pid  ]write(fd, "\xHH...", count) = result[ ERRNO (message)][ (INJECTED)]`.
// With the data all escapes, the line is words once the punctuation is blanked.
std::optional<TracedWrite> parse_write(std::string line) {
  std::ranges::replace_if(
      line, [](char c) { return c == '(' || c == ')' || c == ',' || c == '"'; }, ' ');
  std::istringstream words(line);
  std::string call;
  words >> call;
  // No call name starts with a digit, so a first word that does is taken as the pid.
  if (!call.empty() && std::isdigit(static_cast<unsigned char>(call.front())) != 0) {
    words >> call;  // that was the pid -f puts first
  }
  TracedWrite write;
  std::string escaped_data;
  std::size_t count = 0;
  std::string equals;
  // A successful line becomes the words "write", descriptor, escapes, count, "=", result, read in
  // that order.
  if (call != "write" || !(words >> write.fd >> escaped_data >> count >> equals >> write.result) ||
      equals != "=") {
    return std::nullopt;
  }
  auto data = decode_hex_escapes(escaped_data);
  // A data string that strace shortened would decode to fewer bytes than the count and is rejected
  // here.
  if (!data || data->size() != count) {
    return std::nullopt;
  }
  write.data = std::move(*data);
  if (write.result < 0) {
    // Only the errno name is kept; the message and any INJECTED marker that follow it are left
    // unread.
    words >> write.error;
  }
  return write;
}

}  // namespace strace_writes
