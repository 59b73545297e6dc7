// Drives the run-time formatter with arbitrary format bytes and arguments.
//
// Input: one byte whose value modulo 5 is the argument count, that many
// little-endian 32-bit arguments, then the format text (the rest).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "format.hpp"

namespace {

constexpr std::size_t max_arguments = 4;

// What a well-formed sequence that starts with a given byte looks like.
struct SequenceShape {
  std::size_t length = 0;  // 0: no well-formed sequence starts with this byte
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
};

SequenceShape shape_of(unsigned char lead) {
  if (lead <= 0x7F) {
    return {1};
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    return {2};
  }
  if (lead == 0xE0) {
    return {3, 0xA0, 0xBF};  // no overlong forms
  }
  if (lead == 0xED) {
    return {3, 0x80, 0x9F};  // no surrogates
  }
  if (lead >= 0xE1 && lead <= 0xEF) {
    return {3};
  }
  if (lead == 0xF0) {
    return {4, 0x90, 0xBF};  // no overlong forms
  }
  if (lead == 0xF4) {
    return {4, 0x80, 0x8F};  // nothing above U+10FFFF
  }
  if (lead >= 0xF1 && lead <= 0xF3) {
    return {4};
  }
  return {};
}

// Written apart from the formatter's own decoder, after the table of
// well-formed byte sequences in the Unicode standard, so the two cannot share
// a mistake.
bool is_well_formed_utf8(std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const SequenceShape shape = shape_of(bytes[0]);
    if (shape.length == 0 || bytes.size() < shape.length) {
      return false;
    }
    for (std::size_t k = 1; k < shape.length; ++k) {
      const unsigned char low = k == 1 ? shape.second_low : 0x80;
      const unsigned char high = k == 1 ? shape.second_high : 0xBF;
      if (bytes[k] < low || bytes[k] > high) {
        return false;
      }
    }
    bytes = bytes.subspan(shape.length);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  if (input.empty()) {
    return 0;
  }
  const std::size_t argument_count = input[0] % (max_arguments + 1);
  if (input.size() < 1 + argument_count * 4) {
    return 0;
  }
  std::vector<std::int32_t> arguments(argument_count);
  for (std::size_t a = 0; a < argument_count; ++a) {
    std::uint32_t bits = 0;
    for (std::size_t b = 0; b < 4; ++b) {
      bits |= std::uint32_t{input[1 + a * 4 + b]} << (8 * b);
    }
    arguments[a] = static_cast<std::int32_t>(bits);
  }
  const std::span<const std::uint8_t> format_bytes = input.subspan(1 + argument_count * 4);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): bytes viewed as text
  const std::string_view format(reinterpret_cast<const char*>(format_bytes.data()),
                                format_bytes.size());

  // Exactly the bound, on the heap, so that AddressSanitizer reports any
  // write past what the bound promised.
  const std::size_t bound = fmt::formatted_size_bound(format, arguments.size());
  const auto buffer = std::make_unique_for_overwrite<char[]>(bound);  // NOLINT(*-avoid-c-arrays)
  const std::size_t length = fmt::format_to({buffer.get(), bound}, format, arguments);

  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): text viewed as bytes
  const std::span<const unsigned char> output(reinterpret_cast<const unsigned char*>(buffer.get()),
                                              length);
  if (length > bound || !is_well_formed_utf8(output)) {
    std::abort();
  }
  return 0;
}
