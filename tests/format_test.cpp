/*
 * Parameterized tests that run format_runtime on a format and a list of 32-bit arguments. Each
 * case checks the exact bytes produced and checks that their length does not exceed
 * formatted_size_bound, which knows only the format and the argument count. The suites cover
 * decimal output, %c as UTF-8, %q quoting and escapes, explicit argument indexes and percent
 * signs, inline fault markers and ill-formed literal text. A last test shows that the bound is
 * reached by the widest values.
 */
#include "format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "format_runtime.hpp"

namespace {

// The extremes: int32_min gives the longest decimal text, 11 bytes with its sign.
constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();

// The arguments are all 32-bit; the expected text is raw bytes.
struct FormatCase {
  std::string_view format;
  std::vector<std::int32_t> arguments;
  std::string_view expected;
};

// Found by gtest through argument-dependent lookup and used to name a failing case.
void PrintTo(const FormatCase& c, std::ostream* out) {
  *out << '"' << c.format << "\" with " << c.arguments.size() << " argument(s)";
  for (const std::int32_t argument : c.arguments) {
    *out << ' ' << argument;
  }
}

class FormatRuntimeTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatRuntimeTest, FormatsWithinItsBound) {
  const FormatCase& c = GetParam();
  const std::string formatted = fmt::format_runtime(c.format, c.arguments);
  EXPECT_EQ(formatted, c.expected);
  // The bound ignores the values, so it must cover whatever any argument of the same count could
  // produce.
  EXPECT_LE(formatted.size(), fmt::formatted_size_bound(c.format, c.arguments.size()));
}

// int32_max needs 10 digits; int32_min needs 11 characters, one more for its minus sign.
INSTANTIATE_TEST_SUITE_P(Decimal, FormatRuntimeTest,
                         testing::Values(FormatCase{"%d", {0}, "0"},
                                         FormatCase{"%d", {1072}, "1072"},
                                         FormatCase{"%d", {-1}, "-1"},
                                         FormatCase{"%d", {int32_max}, "2147483647"},
                                         FormatCase{"%d", {int32_min}, "-2147483648"}));

// Each pair straddles a change in the length of the UTF-8 encoding.
INSTANTIATE_TEST_SUITE_P(Character, FormatRuntimeTest,
                         testing::Values(FormatCase{"%c", {0x7F}, "\x7f"},
                                         FormatCase{"%c", {0x80}, "\xc2\x80"},
                                         FormatCase{"%c", {0x7FF}, "\xdf\xbf"},
                                         FormatCase{"%c", {0x800}, "\xe0\xa0\x80"},
                                         FormatCase{"%c", {0xFFFF}, "\xef\xbf\xbf"},
                                         FormatCase{"%c", {0x10000}, "\xf0\x90\x80\x80"},
                                         FormatCase{"%c", {0x10FFFF}, "\xf4\x8f\xbf\xbf"},
                                         FormatCase{"%c", {0x110000}, "\xef\xbf\xbd"},
                                         FormatCase{"%c", {0xD800}, "\xef\xbf\xbd"},
                                         FormatCase{"%c", {0xDFFF}, "\xef\xbf\xbd"},
                                         FormatCase{"%c", {-1}, "\xef\xbf\xbd"},
                                         FormatCase{"%c", {int32_min}, "\xef\xbf\xbd"}));

INSTANTIATE_TEST_SUITE_P(
    Quoted, FormatRuntimeTest,
    testing::Values(
        FormatCase{"%q", {'a'}, "'a'"}, FormatCase{"%q", {' '}, "' '"},
        FormatCase{"%q", {0x430}, "'\xd0\xb0'"}, FormatCase{"%q", {0x2605}, "'\xe2\x98\x85'"},
        FormatCase{"%q", {0x301}, "'\xcc\x81'"},  // a combining mark stands alone
        FormatCase{"%q", {0x1F600}, "'\xf0\x9f\x98\x80'"}, FormatCase{"%q", {'\''}, R"('\'')"},
        FormatCase{"%q", {'\\'}, R"('\\')"}, FormatCase{"%q", {'\n'}, R"('\n')"},
        FormatCase{"%q", {'\t'}, R"('\t')"}, FormatCase{"%q", {0}, R"('\x00')"},
        FormatCase{"%q", {0x7F}, R"('\x7f')"}, FormatCase{"%q", {0x80}, R"('\u0080')"},
        FormatCase{"%q", {0xA0}, R"('\u00a0')"}, FormatCase{"%q", {0x2028}, R"('\u2028')"},
        FormatCase{"%q", {0xFFFF}, R"('\uffff')"}, FormatCase{"%q", {0xE0001}, R"('\U000e0001')"},
        FormatCase{"%q", {0x10FFFF}, R"('\U0010ffff')"},
        FormatCase{"%q", {0x110000}, "'\xef\xbf\xbd'"},
        FormatCase{"%q", {0xD800}, "'\xef\xbf\xbd'"}, FormatCase{"%q", {-1}, "'\xef\xbf\xbd'"}));

// An index %[n] takes argument n, counting from 1, and the next verb without an index takes n+1:
// "%[1]d %d" with {1, 2} gives "1 2".
INSTANTIATE_TEST_SUITE_P(
    Lines, FormatRuntimeTest,
    testing::Values(FormatCase{"%d %[1]c %[1]q\n", {1072}, "1072 \xd0\xb0 '\xd0\xb0'\n"},
                    FormatCase{"%d %[1]c %[1]q\n", {9733}, "9733 \xe2\x98\x85 '\xe2\x98\x85'\n"},
                    FormatCase{"%d %[1]q\n", {10}, "10 '\\n'\n"},
                    FormatCase{"%[2]d %[1]d", {1, 2}, "2 1"},
                    FormatCase{"%[1]d %d", {1, 2}, "1 2"},  // an index moves the next argument on
                    FormatCase{"100%% %d%%", {5}, "100% 5%"}, FormatCase{"", {}, ""}));

// Faults do not stop formatting: each becomes a marker in the output that holds the verb, if any,
// and a reason. 4294967297 is 2^32 + 1, so an index cut to 32 bits would have wrapped to 1 and
// been accepted. After a malformed index, the text following "[" is kept as literal text ("]d",
// "x]d").
INSTANTIATE_TEST_SUITE_P(
    FaultMarkers, FormatRuntimeTest,
    testing::Values(
        FormatCase{"%", {1}, "%!(NOVERB)"}, FormatCase{"%[1]", {1}, "%!(NOVERB)"},
        FormatCase{"%z", {1}, "%!z(BADVERB)"}, FormatCase{"%\xc3\xa9", {1}, "%!\xc3\xa9(BADVERB)"},
        FormatCase{"%\xff", {1}, "%!\xef\xbf\xbd(BADVERB)"},
        FormatCase{"%d %d", {1}, "1 %!d(MISSING)"}, FormatCase{"%q", {}, "%!q(MISSING)"},
        FormatCase{"%[2]d", {1}, "%!d(BADINDEX)"}, FormatCase{"%[0]d", {1}, "%!d(BADINDEX)"},
        FormatCase{"%[4294967297]d", {1}, "%!d(BADINDEX)"},
        FormatCase{"%[99999999999999999999999]d", {1}, "%!d(BADINDEX)"},
        FormatCase{"%[1", {1}, "%!(BADINDEX)"}, FormatCase{"%[]d", {1}, "%!(BADINDEX)]d"},
        FormatCase{"%[x]d", {1}, "%!(BADINDEX)x]d"}));

// Ill-formed literal text becomes U+FFFD, one for each maximal subpart.
INSTANTIATE_TEST_SUITE_P(
    IllFormedText, FormatRuntimeTest,
    testing::Values(FormatCase{"a\xff"
                               "b",
                               {},
                               "a\xef\xbf\xbd"
                               "b"},
                    FormatCase{"\xe2\x98", {}, "\xef\xbf\xbd"},
                    FormatCase{"\xc0\xaf", {}, "\xef\xbf\xbd\xef\xbf\xbd"},  // overlong
                    FormatCase{"\xed\xa0\x80", {}, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
                    FormatCase{"\xf0\x9f\x98%d",
                               {7},
                               "\xef\xbf\xbd"
                               "7"}));

// Each value below produces exactly the bound for a single verb, which shows the bound is as small
// as it can be.
TEST(FormattedSizeBound, IsReachedByTheWidestValues) {
  EXPECT_EQ(fmt::format_runtime("%d", std::vector{int32_min}).size(),
            fmt::formatted_size_bound("%d", 1));
  // 0x10000 already takes four UTF-8 bytes, the longest any code point takes.
  EXPECT_EQ(fmt::format_runtime("%c", std::vector{0x10000}).size(),
            fmt::formatted_size_bound("%c", 1));
  // 0x10FFFF is not printable, so it is escaped as \U0010ffff; with the quotes that is 12 bytes.
  EXPECT_EQ(fmt::format_runtime("%q", std::vector{0x10FFFF}).size(),
            fmt::formatted_size_bound("%q", 1));
}

}  // namespace
