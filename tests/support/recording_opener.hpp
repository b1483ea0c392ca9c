#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace velmoria::testing {

// An xdg-open first on PATH that only writes down how it was started: its argument count, then
// each argument, one per line.
class RecordingOpener {
 public:
  RecordingOpener();

  // What has been recorded so far, waiting a few seconds for at least `lines` lines.
  std::string recorded(std::size_t lines) const;

 private:
  TempDir dir_;
  std::filesystem::path record_;
  ScopedEnv path_;
};

}  // namespace velmoria::testing
