#include "fault_support.hpp"

#include "core/diag_log.hpp"

namespace velmoria::testing {

const std::filesystem::path& diag_data_dir() {
  static TempDir dir;
  // Initialised once, after dir, so the log starts in a directory that is already set up.
  static const bool started = (init_diag_log(dir.path()), true);
  (void)started;
  return dir.path();
}

}  // namespace velmoria::testing
