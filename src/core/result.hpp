#pragma once

#include <string>

#include <tl/expected.hpp>

namespace velmoria {

// A value or the text that says why there is none.
template <typename T>
using Result = tl::expected<T, std::string>;

inline tl::unexpected<std::string> failure(std::string text) {
  return tl::unexpected<std::string>(std::move(text));
}

}  // namespace velmoria
