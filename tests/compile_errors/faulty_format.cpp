// Compiled once per fault by the tests beside it; never linked.
#include <cstdint>

#include "print.hpp"

// Exactly one fault macro picks the call; with none defined the body holds only the constant.
void print_faulty_format() {
  const std::int32_t value = 1;
#if defined(VALID_FORMAT)
  // Index 1 reuses the same argument for %c and %q, and %% is a literal percent sign.
  fmt::print("%d %[1]c %[1]q %% %d\n", value, value);
#elif defined(UNKNOWN_VERB)
  fmt::print("%x\n", value);
#elif defined(INDEX_OUT_OF_RANGE)
  fmt::print("%[2]d\n", value);
#elif defined(INDEX_ZERO)
  fmt::print("%[0]d\n", value);
#elif defined(UNCLOSED_INDEX)
  fmt::print("%[1d\n", value);
#elif defined(MISSING_ARGUMENT)
  fmt::print("%d %d\n", value);
#elif defined(LONE_PERCENT_SIGN)
  // Ends in a lone percent sign, with the argument left unused.
  fmt::print("100%", value);
#elif defined(ILL_FORMED_UTF8)
  fmt::print("\xff%d\n", value);
#elif defined(LINE_TOO_LONG)
  fmt::print(
      "%[1]q%[1]q%[1]q%[1]q%[1]q%[1]q%[1]q%[1]q%[1]q%[1]q%[1]q%[1]q%[1]q%[1]q%[1]q%[1]q%[1]q%[1]q%["
      "1]q%[1]q%[1]q%[1]q\n",
      value);
#elif defined(NOT_A_32_BIT_INTEGER)
  // A double passed where the format expects a 32-bit integer.
  fmt::print("%d\n", 1.5);
#endif
}
