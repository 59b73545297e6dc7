#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "format.hpp"
#include "format_string.hpp"
#include "standard_output.hpp"

namespace fmt {

// The one kind of value the facility formats: a code point, a signed 32-bit
// integer. Anything else is refused at compile time, not converted.
template <typename T>
concept Argument = std::same_as<T, std::int32_t>;

// Formats one complete line and hands it to standard output in one piece,
// so that nothing waits in a buffer between lines or at exit. Returns the
// bytes written and the write's error, if any.
template <Argument... Args>
platform::WriteResult print(FormatString<std::type_identity_t<Args>...> format,
                            Args... arguments) noexcept {
  const std::array<std::int32_t, sizeof...(Args)> argument_list{arguments...};
  // Left uninitialised: formatting writes every byte that is handed on.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
  std::array<char, platform::max_line_length> line;
  const std::size_t length = format_to(line, format.text(), argument_list);
  return platform::write_standard_output({line.data(), length});
}

}  // namespace fmt
