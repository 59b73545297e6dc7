/* The floor for the benchmark: the same three lines, three write calls and
   nothing else, linked statically. */
#include <unistd.h>

int main(void) {
  static const char line1[] = "1072 \xd0\xb0 '\xd0\xb0'\n";
  static const char line2[] = "9733 \xe2\x98\x85 '\xe2\x98\x85'\n";
  static const char line3[] = "10 '\\n'\n";
  (void)!write(STDOUT_FILENO, line1, sizeof line1 - 1);
  (void)!write(STDOUT_FILENO, line2, sizeof line2 - 1);
  (void)!write(STDOUT_FILENO, line3, sizeof line3 - 1);
  return 0;
}
