#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fmt {

// Formats a format text that is only known at run time, so it cannot be
// checked when the program is built: each directive that cannot be carried
// out leaves a visible marker such as "%!z(BADVERB)" in the result instead.
[[nodiscard]] std::string format_runtime(std::string_view format,
                                         std::span<const std::int32_t> arguments);

}  // namespace fmt
