#include <windows.h>

#include <array>
#include <cstddef>

#include "standard_output.hpp"

namespace platform {
namespace {

// Where standard output leads cannot change while the process runs, so it is
// settled once, during start-up, before main: an interactive console takes
// text as UTF-16 (its code page is not UTF-8, so bytes would come out as
// mojibake); anything else (file, pipe) takes the UTF-8 bytes as they are.
struct StandardOutput {
  HANDLE handle;  // nullptr when the process has no usable standard output
  bool is_console;
};

const StandardOutput standard_output = [] {
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return StandardOutput{nullptr, false};
  }
  DWORD mode = 0;
  return StandardOutput{handle, GetConsoleMode(handle, &mode) != 0};
}();

int last_error() noexcept { return static_cast<int>(GetLastError()); }

// The UTF-8 length of the characters whose UTF-16 units all went out. A
// character is counted only once it is complete: a high surrogate whose low
// half is still to be written counts for nothing yet. Exact for well-formed
// UTF-8, which is all the formatter hands over.
std::size_t utf8_length(const wchar_t* units, std::size_t count) noexcept {
  std::size_t length = 0;
  for (std::size_t index = 0; index < count; ++index) {
    const wchar_t unit = units[index];
    if (unit < 0x80) {
      length += 1;
    } else if (unit < 0x800) {
      length += 2;
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (index + 1 == count) {
        break;
      }
      length += 4;
      ++index;
    } else {
      length += 3;
    }
  }
  return length;
}

WriteResult write_console(HANDLE console, std::string_view line) noexcept {
  // UTF-8 never takes fewer bytes than UTF-16 takes units, so a buffer of
  // max_line_length units holds any line the interface admits. Left
  // uninitialised: only the units the conversion writes are read.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
  std::array<wchar_t, max_line_length> units;
  if (line.size() > units.size()) {
    return {0, ERROR_INSUFFICIENT_BUFFER};
  }
  if (line.empty()) {
    return {0, 0};  // MultiByteToWideChar takes an empty input for an error
  }
  const int converted = MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()),
                                            units.data(), static_cast<int>(units.size()));
  if (converted == 0) {
    return {0, last_error()};
  }
  const auto unit_count = static_cast<DWORD>(converted);
  DWORD sent = 0;
  while (sent < unit_count) {
    DWORD written = 0;
    if (WriteConsoleW(console, units.data() + sent, unit_count - sent, &written, nullptr) == 0) {
      const int error = last_error();
      return {static_cast<std::ptrdiff_t>(utf8_length(units.data(), sent)), error};
    }
    sent += written;
  }
  return {static_cast<std::ptrdiff_t>(line.size()), 0};
}

WriteResult write_bytes(HANDLE output, std::string_view line) noexcept {
  std::size_t written = 0;
  while (written < line.size()) {
    DWORD result = 0;
    if (WriteFile(output, line.data() + written, static_cast<DWORD>(line.size() - written), &result,
                  nullptr) == 0) {
      return {static_cast<std::ptrdiff_t>(written), last_error()};
    }
    // A short write is not a failure: the rest of the line goes next.
    written += result;
  }
  return {static_cast<std::ptrdiff_t>(written), 0};
}

}  // namespace

WriteResult write_standard_output(std::string_view line) noexcept {
  if (standard_output.handle == nullptr) {
    return {0, ERROR_INVALID_HANDLE};
  }
  if (standard_output.is_console) {
    return write_console(standard_output.handle, line);
  }
  return write_bytes(standard_output.handle, line);
}

}  // namespace platform
