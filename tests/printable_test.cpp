#include "printable.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <array>
#include <cstdint>
#include <iomanip>
#include <sstream>

namespace {

// ICU 72 implements the same Unicode version as the generated tables, so any
// difference is a fault in the tables or in the lookup.
bool icu_is_printable(char32_t code_point) {
  constexpr std::uint32_t printable_categories =
      U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK;
  const auto category = u_charType(static_cast<UChar32>(code_point));
  return code_point == U' ' || (U_MASK(category) & printable_categories) != 0;
}

TEST(IsPrintable, MatchesIcuForEveryCodePoint) {
  constexpr int shown_differences = 8;
  int differences = 0;
  std::ostringstream first_differences;
  first_differences << std::hex << std::uppercase << std::setfill('0');
  for (char32_t code_point = 0; code_point <= 0x10FFFF; ++code_point) {
    if (fmt::is_printable(code_point) == icu_is_printable(code_point)) {
      continue;
    }
    if (differences++ < shown_differences) {
      first_differences << " U+" << std::setw(4) << static_cast<std::uint32_t>(code_point);
    }
  }
  EXPECT_EQ(differences, 0) << "first differing code points:" << first_differences.str();
}

// Anchors the definition itself, which the ICU comparison shares with the tables.
TEST(IsPrintable, ClassifiesTellingCodePoints) {
  struct Case {
    char32_t code_point;
    bool printable;
  };
  constexpr auto cases = std::to_array<Case>({
      {U'\t', false},     // Cc
      {U' ', true},       // Zs, but the one blank shown as itself
      {U'~', true},       // Sm, last printable ASCII
      {0x7F, false},      // Cc
      {0xA0, false},      // Zs no-break space
      {0xAD, false},      // Cf soft hyphen, a single hole inside a range
      {0x0301, true},     // Mn combining acute accent
      {0x0378, false},    // Cn
      {0x2028, false},    // Zl
      {0x3000, false},    // Zs ideographic space
      {0xD800, false},    // Cs
      {0xE000, false},    // Co
      {0xFFFD, true},     // So replacement character
      {0xFFFF, false},    // Cn, last BMP code point
      {0x10000, true},    // Lo, first supplementary code point
      {0x1F600, true},    // So emoji
      {0xE01EF, true},    // Mn, last printable code point
      {0x10FFFF, false},  // Cn
      {0x110000, false},  // beyond Unicode
      {0xFFFFFFFF, false},
  });
  for (const auto& [code_point, printable] : cases) {
    EXPECT_EQ(fmt::is_printable(code_point), printable)
        << "U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(code_point);
  }
}

}  // namespace
