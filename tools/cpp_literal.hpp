#pragma once

#include <string>
#include <string_view>

namespace velmoria::tools {

// The bytes as a C++ string literal (split over lines of about 100 source characters), usable to
// initialise a `constexpr std::uint8_t name[]`; the array then holds one terminating zero more.
std::string byte_string_literal(std::string_view bytes);

// Text as a quoted C++ literal for a std::string_view.
std::string text_literal(std::string_view text);

}  // namespace velmoria::tools
