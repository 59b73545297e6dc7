#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "utf8.hpp"

namespace fmt::detail {

enum class Verb : char { decimal = 'd', character = 'c', quoted = 'q' };

enum class Fault { missing_verb, unknown_verb, bad_index, missing_argument };

// One step through a format text: a run of literal bytes, a conversion of one
// argument, or a directive that cannot be carried out.
struct Directive {
  enum class Kind { literal, conversion, fault };

  Kind kind;
  std::string_view text;  // the literal bytes, or the verb as written (faults)
  Verb verb;              // conversions only
  std::size_t argument;   // conversions only: index into the argument list
  Fault fault;            // faults only
};

// Walks a format text directive by directive. The compile-time check, the
// size bound and the formatter all read a format through this one scanner, so
// they cannot disagree about what a format means.
//
// Grammar: "%%" is a literal percent sign; otherwise "%" is followed by an
// optional argument index "[n]" (n counts from 1) and a verb. Without an index
// a conversion takes the argument after the one the previous conversion took.
class DirectiveScanner {
 public:
  constexpr DirectiveScanner(std::string_view format, std::size_t argument_count) noexcept
      : rest_(format), argument_count_(argument_count) {}

  [[nodiscard]] constexpr bool done() const noexcept { return rest_.empty(); }

  // Precondition: !done().
  [[nodiscard]] constexpr Directive next() noexcept {
    if (rest_.front() != '%') {
      return literal(take(std::min(rest_.find('%'), rest_.size())));
    }
    skip_byte();
    if (done()) {
      return fault(Fault::missing_verb, {});
    }
    if (rest_.front() == '%') {
      return literal(take(1));
    }

    const bool has_index = rest_.front() == '[';
    std::size_t argument = next_argument_;
    if (has_index) {
      skip_byte();
      bool has_digits = false;
      std::size_t index = 0;
      while (!done() && rest_.front() >= '0' && rest_.front() <= '9') {
        // Saturating keeps a long run of digits from wrapping into a valid index.
        index = std::min(index * 10 + static_cast<std::size_t>(rest_.front() - '0'),
                         argument_count_ + 1);
        has_digits = true;
        skip_byte();
      }
      if (!has_digits || done() || rest_.front() != ']') {
        return fault(Fault::bad_index, {});
      }
      skip_byte();
      argument = index - 1;  // index 0 wraps to a value that is never in range
    }

    if (done()) {
      return fault(Fault::missing_verb, {});
    }
    const std::string_view verb_text = take(decode_utf8(rest_).length);
    const char verb = verb_text.front();
    if (verb != 'd' && verb != 'c' && verb != 'q') {
      return fault(Fault::unknown_verb, verb_text);
    }
    if (argument >= argument_count_) {
      return fault(has_index ? Fault::bad_index : Fault::missing_argument, verb_text);
    }
    next_argument_ = argument + 1;
    return {Directive::Kind::conversion, verb_text, static_cast<Verb>(verb), argument, {}};
  }

 private:
  // The scanner reads only through take() and skip_byte(), which stay inside the
  // text and, unlike substr(), need no exception support in the program.
  constexpr std::string_view take(std::size_t length) noexcept {
    const std::string_view taken(rest_.data(), length);
    rest_.remove_prefix(length);
    return taken;
  }

  constexpr void skip_byte() noexcept { rest_.remove_prefix(1); }

  static constexpr Directive literal(std::string_view text) noexcept {
    return {Directive::Kind::literal, text, {}, 0, {}};
  }

  static constexpr Directive fault(Fault fault, std::string_view verb_text) noexcept {
    return {Directive::Kind::fault, verb_text, {}, 0, fault};
  }

  std::string_view rest_;  // what is still to be scanned
  std::size_t argument_count_;
  std::size_t next_argument_ = 0;
};

}  // namespace fmt::detail
