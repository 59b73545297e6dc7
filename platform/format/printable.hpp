#pragma once

namespace fmt {

// True for the code points a character literal may show as themselves: general
// categories L*, M*, N*, P* and S*, and the blank U+0020. Everything else,
// including values above U+10FFFF, has to be escaped.
[[nodiscard]] bool is_printable(char32_t code_point) noexcept;

}  // namespace fmt
