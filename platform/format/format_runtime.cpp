/*
 * Sizes the string to the bound, formats into it, then shrinks it to the bytes written.
 */
#include "format_runtime.hpp"

#include "format.hpp"

namespace fmt {

std::string format_runtime(std::string_view format, std::span<const std::int32_t> arguments) {
  std::string result(formatted_size_bound(format, arguments.size()), '\0');
  result.resize(format_to(result, format, arguments));
  return result;
}

}  // namespace fmt
