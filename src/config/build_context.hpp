#pragma once

#include "core/result.hpp"
#include "shell/app_context.hpp"

namespace velmoria {

// Thread stack for build_context: the whole configuration is assembled there in one go.
inline constexpr std::size_t CONTEXT_THREAD_STACK_BYTES = 8388608;

// The application context: configuration, package information, default window icon, the given
// asset table and the permission data. All inputs are constants, so a failure means the
// program itself is broken.
Result<AppContext> build_context(AssetTable assets);

}  // namespace velmoria
