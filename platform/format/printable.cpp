#include "printable.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <span>

namespace fmt {
namespace {

template <typename CodeUnit>
struct CodePointRange {
  CodeUnit first;
  CodeUnit last;
};

#include "printable_tables.inc"

// Values above U+10FFFF need no check of their own as long as no range reaches them.
static_assert(kSupplementaryRanges.back().last <= 0x10FFFF);

template <typename CodeUnit>
constexpr bool is_in_table(CodeUnit code_point, std::span<const CodePointRange<CodeUnit>> ranges,
                           std::span<const CodeUnit> exceptions) noexcept {
  // Ranges are disjoint, so only the last one starting at or before the code point can hold it.
  const auto next =
      std::ranges::upper_bound(ranges, code_point, {}, &CodePointRange<CodeUnit>::first);
  if (next == ranges.begin() || std::prev(next)->last < code_point) {
    return false;
  }
  return !std::ranges::binary_search(exceptions, code_point);
}

}  // namespace

bool is_printable(char32_t code_point) noexcept {
  // Most text is ASCII; spare it the searches.
  if (code_point < 0x80) {
    return code_point >= 0x20 && code_point != 0x7F;
  }
  if (code_point < 0x10000) {
    return is_in_table<std::uint16_t>(static_cast<std::uint16_t>(code_point), kBmpRanges,
                                      kBmpExceptions);
  }
  return is_in_table<std::uint32_t>(code_point, kSupplementaryRanges, kSupplementaryExceptions);
}

}  // namespace fmt
