#include <cstdint>

#include "print.hpp"

int main() {
  const std::int32_t Unicode = 9733;  // U+2605 BLACK STAR
  const std::int32_t newline = 10;

  fmt::print("%d %[1]c %[1]q\n", 1072);  // U+0430 CYRILLIC SMALL LETTER A
  fmt::print("%d %[1]c %[1]q\n", Unicode);
  fmt::print("%d %[1]q\n", newline);
}
