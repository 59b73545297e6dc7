#pragma once

#include <cstddef>
#include <string_view>

#include "directive.hpp"
#include "format.hpp"
#include "standard_output.hpp"
#include "utf8.hpp"

namespace fmt {
namespace detail {

// Declared, never defined: each is called only while a constant format is
// checked, so a faulty format stops the build with the fault in its name.
void format_ends_with_a_lone_percent_sign();
void format_has_an_unknown_verb();
void format_has_an_argument_index_out_of_range();
void format_has_more_conversions_than_arguments();
void format_is_not_well_formed_utf8();
void format_can_outgrow_the_line_buffer();

consteval void check_format(std::string_view format, std::size_t argument_count) {
  if (!is_valid_utf8(format)) {
    format_is_not_well_formed_utf8();
  }
  DirectiveScanner scanner(format, argument_count);
  while (!scanner.done()) {
    const Directive directive = scanner.next();
    if (directive.kind != Directive::Kind::fault) {
      continue;
    }
    switch (directive.fault) {
      case Fault::missing_verb: format_ends_with_a_lone_percent_sign(); break;
      case Fault::unknown_verb: format_has_an_unknown_verb(); break;
      case Fault::bad_index: format_has_an_argument_index_out_of_range(); break;
      case Fault::missing_argument: format_has_more_conversions_than_arguments(); break;
    }
  }
  if (formatted_size_bound(format, argument_count) > platform::max_line_length) {
    format_can_outgrow_the_line_buffer();
  }
}

}  // namespace detail

// A format text known when the program is built, checked then against the
// arguments that go with it, so that a faulty format never reaches a run.
template <typename... Args>
class FormatString {
 public:
  template <std::size_t Size>
  // Implicit, so that a call reads print("...", x). A string literal is a C
  // array, which is how the length comes without a scan for a terminator.
  // NOLINTNEXTLINE(*-avoid-c-arrays,*-pro-bounds-array-to-pointer-decay)
  consteval FormatString(const char (&text)[Size]) : text_(text, Size - 1) {
    detail::check_format(text_, sizeof...(Args));
  }

  [[nodiscard]] constexpr std::string_view text() const noexcept { return text_; }

 private:
  std::string_view text_;
};

}  // namespace fmt
