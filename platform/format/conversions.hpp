#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "line_writer.hpp"

namespace fmt::detail {

// The most bytes each conversion can produce, for sizing line buffers.
inline constexpr std::size_t max_decimal_length = 11;   // -2147483648
inline constexpr std::size_t max_character_length = 4;  // any code point in UTF-8
inline constexpr std::size_t max_quoted_length = 12;    // '\U0010ffff'

// %d: the value in decimal.
void put_decimal(LineWriter& out, std::int32_t value) noexcept;

// %c: the character in UTF-8; a value that is no Unicode scalar value is U+FFFD.
void put_character(LineWriter& out, std::int32_t value) noexcept;

// %q: the character as a literal between apostrophes that reads back as the
// same character: printable characters as themselves, the rest escaped.
void put_quoted(LineWriter& out, std::int32_t value) noexcept;

// Format text as it stands, except that an ill-formed UTF-8 sequence becomes
// U+FFFD, so that whatever the format, the output is well-formed UTF-8.
void put_repaired(LineWriter& out, std::string_view text) noexcept;

}  // namespace fmt::detail
