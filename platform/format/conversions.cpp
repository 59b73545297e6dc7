/*
 * Turns one 32-bit argument into output bytes for each verb, and copies literal format text, all
 * through a LineWriter that never checks for room. Each function here writes no more than the
 * length conversions.hpp declares for it, and formatted_size_bound relies on that. A value that is
 * not a Unicode scalar value becomes U+FFFD before it is encoded, so a conversion never emits a
 * surrogate or a code point above U+10FFFF.
 */
#include "conversions.hpp"

#include <array>
#include <charconv>

#include "printable.hpp"
#include "utf8.hpp"

namespace fmt::detail {
namespace {

// Picks 1 to 4 bytes by range. Example: U+0430 is below 0x800, so it becomes 0xC0|0x10 = 0xD0,
// then 0x80|0x30 = 0xB0.
void put_utf8(LineWriter& out, char32_t code_point) noexcept {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (code_point < 0x80) {
    out.put(byte(code_point));
  } else if (code_point < 0x800) {
    out.put(byte(0xC0U | (code_point >> 6U)));
    out.put(byte(0x80U | (code_point & 0x3FU)));
  } else if (code_point < 0x10000) {
    out.put(byte(0xE0U | (code_point >> 12U)));
    out.put(byte(0x80U | ((code_point >> 6U) & 0x3FU)));
    out.put(byte(0x80U | (code_point & 0x3FU)));
  } else {
    out.put(byte(0xF0U | (code_point >> 18U)));
    out.put(byte(0x80U | ((code_point >> 12U) & 0x3FU)));
    out.put(byte(0x80U | ((code_point >> 6U) & 0x3FU)));
    out.put(byte(0x80U | (code_point & 0x3FU)));
  }
}

char32_t to_scalar_value(std::int32_t value) noexcept {
  return is_scalar_value(value) ? static_cast<char32_t>(value) : replacement_character;
}

// A backslash, the letter that names the escape and `digits` lowercase hex digits.
void put_hex_escape(LineWriter& out, char letter, char32_t code_point, unsigned digits) noexcept {
  constexpr std::string_view hex_digits = "0123456789abcdef";
  out.put('\\');
  out.put(letter);
  // Shifts count down from the top digit. Example: code point 0x7F with 2 digits takes shift 4,
  // giving '7', then shift 0, giving 'f', for "\x7f".
  for (unsigned shift = digits * 4; shift != 0;) {
    shift -= 4;
    out.put(hex_digits[(code_point >> shift) & 0xFU]);
  }
}

void put_escaped(LineWriter& out, char32_t code_point) noexcept {
  switch (code_point) {
    case U'\a': return out.put("\\a");
    case U'\b': return out.put("\\b");
    case U'\f': return out.put("\\f");
    case U'\n': return out.put("\\n");
    case U'\r': return out.put("\\r");
    case U'\t': return out.put("\\t");
    case U'\v': return out.put("\\v");
    default: break;
  }
  // Escape width follows the range, so the longest is the 10-byte "\U0010ffff", which fits within
  // max_quoted_length together with the apostrophes.
  if (code_point < 0x80) {
    put_hex_escape(out, 'x', code_point, 2);
  } else if (code_point < 0x10000) {
    put_hex_escape(out, 'u', code_point, 4);
  } else {
    put_hex_escape(out, 'U', code_point, 8);
  }
}

}  // namespace

void put_decimal(LineWriter& out, std::int32_t value) noexcept {
  std::array<char, max_decimal_length> digits{};
  // Eleven bytes hold "-2147483648", so to_chars always has room, and converted.ptr marks the end
  // of the digits.
  const auto converted = std::to_chars(digits.begin(), digits.end(), value);
  out.put(std::string_view(digits.begin(), converted.ptr));
}

void put_character(LineWriter& out, std::int32_t value) noexcept {
  put_utf8(out, to_scalar_value(value));
}

void put_quoted(LineWriter& out, std::int32_t value) noexcept {
  const char32_t code_point = to_scalar_value(value);
  out.put('\'');
  // Bare, these two would end the literal or start an escape.
  if (code_point == U'\'' || code_point == U'\\') {
    out.put('\\');
    put_utf8(out, code_point);
  } else if (is_printable(code_point)) {
    put_utf8(out, code_point);
  } else {
    put_escaped(out, code_point);
  }
  out.put('\'');
}

void put_repaired(LineWriter& out, std::string_view text) noexcept {
  while (!text.empty()) {
    const DecodedCharacter decoded = decode_utf8(text);
    if (decoded.well_formed) {
      out.put(std::string_view(text.data(), decoded.length));
    } else {
      // The ill-formed maximal subpart is replaced by the three bytes of U+FFFD, which is the
      // count repaired_length adds for it.
      put_utf8(out, replacement_character);
    }
    text.remove_prefix(decoded.length);
  }
}

}  // namespace fmt::detail
