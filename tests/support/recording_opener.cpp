/*
 * Puts a shell script named xdg-open in a temporary directory ahead of the rest of PATH, and polls
 * the file that the script appends to.
 */
#include "support/recording_opener.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "support/eventually.hpp"

namespace velmoria::testing {

RecordingOpener::RecordingOpener()
    : record_(dir_.path() / "opened"),
      path_("PATH", dir_.path().string() + ":" + std::string(std::getenv("PATH"))) {
  const auto program = dir_.path() / "xdg-open";
  // Started with one argument, the script appends two lines, "1" and the argument; later starts
  // add theirs below.
  write_file(program,
             "#!/bin/sh\n{ echo \"$#\"; printf '%s\\n' \"$@\"; } >> '" + record_.string() + "'\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

std::string RecordingOpener::recorded(std::size_t lines) const {
  std::string text;
  eventually(
      [&] {
        if (std::filesystem::exists(record_)) text = read_file(record_);
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines;
      },
      std::chrono::seconds(5));
  return text;
}

}  // namespace velmoria::testing
