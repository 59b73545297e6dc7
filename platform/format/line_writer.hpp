#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace fmt::detail {

// Appends to a buffer that the caller sized with formatted_size_bound(), so
// appending never has to check for room.
class LineWriter {
 public:
  explicit LineWriter(std::span<char> buffer) noexcept : buffer_(buffer) {}

  void put(char byte) noexcept { buffer_[size_++] = byte; }

  void put(std::string_view bytes) noexcept {
    for (const char byte : bytes) {
      put(byte);
    }
  }

  [[nodiscard]] std::size_t size() const noexcept { return size_; }

 private:
  std::span<char> buffer_;
  std::size_t size_ = 0;
};

}  // namespace fmt::detail
