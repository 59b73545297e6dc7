#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fmt::detail {

inline constexpr char32_t replacement_character = U'\uFFFD';

[[nodiscard]] constexpr bool is_scalar_value(std::int32_t value) noexcept {
  return (value >= 0 && value < 0xD800) || (value > 0xDFFF && value <= 0x10FFFF);
}

struct DecodedCharacter {
  char32_t code_point;  // replacement_character when the bytes are ill-formed
  std::size_t length;   // bytes taken, at least 1
  bool well_formed;
};

// Decodes the character at the start of a non-empty `text`. An ill-formed
// sequence is taken as its maximal subpart (at least one byte) and decodes to
// U+FFFD, as the Unicode standard recommends, so that repairing text drops no
// well-formed character that follows a broken one.
[[nodiscard]] constexpr DecodedCharacter decode_utf8(std::string_view text) noexcept {
  const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    return {lead, 1, true};
  }
  std::size_t length = 0;
  char32_t code_point = 0;
  unsigned char lowest_second = 0x80;
  unsigned char highest_second = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0FU;
    lowest_second = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
    highest_second = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07U;
    lowest_second = lead == 0xF0 ? 0x90 : 0x80;   // no overlong forms
    highest_second = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
  } else {
    return {replacement_character, 1, false};
  }
  for (std::size_t index = 1; index < length; ++index) {
    const unsigned char lowest = index == 1 ? lowest_second : 0x80;
    const unsigned char highest = index == 1 ? highest_second : 0xBF;
    if (index >= text.size() || byte(index) < lowest || byte(index) > highest) {
      return {replacement_character, index, false};
    }
    code_point = (code_point << 6U) | (byte(index) & 0x3FU);
  }
  return {code_point, length, true};
}

[[nodiscard]] constexpr bool is_valid_utf8(std::string_view text) noexcept {
  while (!text.empty()) {
    const DecodedCharacter decoded = decode_utf8(text);
    if (!decoded.well_formed) {
      return false;
    }
    text.remove_prefix(decoded.length);
  }
  return true;
}

// The length of `text` once each ill-formed sequence in it is replaced by U+FFFD.
[[nodiscard]] constexpr std::size_t repaired_length(std::string_view text) noexcept {
  std::size_t length = 0;
  while (!text.empty()) {
    const DecodedCharacter decoded = decode_utf8(text);
    length += decoded.well_formed ? decoded.length : 3;
    text.remove_prefix(decoded.length);
  }
  return length;
}

}  // namespace fmt::detail
