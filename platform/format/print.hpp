#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "format.hpp"
#include "format_string.hpp"
#include "standard_output.hpp"

namespace fmt {

// Formats one complete line and hands it to standard output in one piece,
// so that nothing waits in a buffer between lines or at exit. Returns the
// bytes written and the write's error, if any.
template <typename... Args>
  requires(std::same_as<Args, std::int32_t> && ...)
platform::WriteResult print(FormatString<std::type_identity_t<Args>...> format,
                            Args... arguments) noexcept {
  const std::array<std::int32_t, sizeof...(Args)> argument_list{arguments...};
  std::array<char, platform::max_line_length> line;  // NOLINT(cppcoreguidelines-pro-type-member-init): written before read
  const std::size_t length = format_to(line, format.text(), argument_list);
  return platform::write_standard_output({line.data(), length});
}

}  // namespace fmt
