#pragma once

#include <string>
#include <utility>

#include <tl/expected.hpp>

namespace velmoria {

// A value or the text that says why there is none.
template <typename T>
using Result = tl::expected<T, std::string>;

inline tl::unexpected<std::string> failure(std::string text) {
  return tl::unexpected<std::string>(std::move(text));
}

namespace result_detail {

template <typename T>
T take_value(Result<T>&& result) {
  return std::move(*result);
}
inline void take_value(Result<void>&&) {}

}  // namespace result_detail

}  // namespace velmoria

// The value of `expression`, a Result, or else the calling function returns its failure:
// `auto rows = TRY(load_mappings(db));`, or `TRY(commit(db));` for a Result<void>. A statement
// expression, which g++ and clang both accept.
#define TRY(expression)                                                           \
  ({                                                                              \
    auto try_result_ = (expression);                                              \
    if (!try_result_) return ::velmoria::failure(std::move(try_result_).error()); \
    ::velmoria::result_detail::take_value(std::move(try_result_));                \
  })
