#pragma once

#include <filesystem>

#include "support/immutable_path.hpp"
#include "support/process_threads.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace velmoria::testing {

// The data directory whose diagnostic log this process writes; its path can be set only once
// per process, so every test shares it.
const std::filesystem::path& diag_data_dir();

}  // namespace velmoria::testing
