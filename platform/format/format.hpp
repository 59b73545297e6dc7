#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "conversions.hpp"
#include "directive.hpp"
#include "utf8.hpp"

namespace fmt {
namespace detail {

// What a directive that cannot be carried out leaves in the output, between
// "%!", the verb as written and "(...)", so that the fault shows where it is.
[[nodiscard]] constexpr std::string_view fault_name(Fault fault) noexcept {
  switch (fault) {
    case Fault::missing_verb: return "NOVERB";
    case Fault::unknown_verb: return "BADVERB";
    case Fault::bad_index: return "BADINDEX";
    case Fault::missing_argument: return "MISSING";
  }
  return {};
}

[[nodiscard]] constexpr std::size_t max_conversion_length(Verb verb) noexcept {
  switch (verb) {
    case Verb::decimal: return max_decimal_length;
    case Verb::character: return max_character_length;
    case Verb::quoted: return max_quoted_length;
  }
  return 0;
}

}  // namespace detail

// The most bytes that formatting `format` with `argument_count` arguments can
// produce, whatever the arguments' values.
[[nodiscard]] constexpr std::size_t formatted_size_bound(std::string_view format,
                                                         std::size_t argument_count) noexcept {
  using detail::Directive;
  std::size_t bound = 0;
  detail::DirectiveScanner scanner(format, argument_count);
  while (!scanner.done()) {
    const Directive directive = scanner.next();
    switch (directive.kind) {
      case Directive::Kind::literal: bound += detail::repaired_length(directive.text); break;
      case Directive::Kind::conversion:
        bound += detail::max_conversion_length(directive.verb);
        break;
      case Directive::Kind::fault:
        bound += std::string_view("%!()").size() + detail::repaired_length(directive.text) +
                 detail::fault_name(directive.fault).size();
        break;
    }
  }
  return bound;
}

// Formats `format` with `arguments` into `buffer` and returns the length of
// the result. Precondition: buffer.size() >= formatted_size_bound(format,
// arguments.size()). Directives that cannot be carried out leave a marker.
std::size_t format_to(std::span<char> buffer, std::string_view format,
                      std::span<const std::int32_t> arguments) noexcept;

}  // namespace fmt
