/*
 * Walks the format with DirectiveScanner: literal text is repaired, each conversion goes to its
 * verb's writer, and each fault becomes a marker such as "%!z(BADVERB)". LineWriter never checks
 * for room, so the buffer must hold formatted_size_bound(), which counts these same directives.
 */
#include "format.hpp"

#include "conversions.hpp"
#include "directive.hpp"
#include "line_writer.hpp"

namespace fmt {
namespace {

using detail::Directive;
using detail::LineWriter;

void put_conversion(LineWriter& out, detail::Verb verb, std::int32_t value) noexcept {
  switch (verb) {
    case detail::Verb::decimal: return detail::put_decimal(out, value);
    case detail::Verb::character: return detail::put_character(out, value);
    case detail::Verb::quoted: return detail::put_quoted(out, value);
  }
}

// The fault text is repaired because the verb is taken as one decoded sequence, which may be
// ill-formed.
void put_fault_marker(LineWriter& out, const Directive& directive) noexcept {
  out.put("%!");
  detail::put_repaired(out, directive.text);
  out.put('(');
  out.put(detail::fault_name(directive.fault));
  out.put(')');
}

}  // namespace

std::size_t format_to(std::span<char> buffer, std::string_view format,
                      std::span<const std::int32_t> arguments) noexcept {
  LineWriter out(buffer);
  detail::DirectiveScanner scanner(format, arguments.size());
  while (!scanner.done()) {
    const Directive directive = scanner.next();
    switch (directive.kind) {
      case Directive::Kind::literal: detail::put_repaired(out, directive.text); break;
      case Directive::Kind::conversion:
        // The index is in range because the scanner yields a conversion only when the argument
        // index is below the argument count.
        put_conversion(out, directive.verb, arguments[directive.argument]);
        break;
      case Directive::Kind::fault: put_fault_marker(out, directive); break;
    }
  }
  return out.size();
}

}  // namespace fmt
