/*
 * Starts the diagnostic log once per process and reads back its newest part. The constructor keeps
 * the log's byte size as a mark, and lines() rereads the whole file and cuts it there.
 */
#include "diag_file.hpp"

#include <filesystem>
#include <sstream>

#include "core/diag_log.hpp"
#include "support/temp_dir.hpp"

namespace velmoria::testing {
namespace {

const std::filesystem::path& diag_path() {
  static const TempDir directory;
  // The static lambda runs on the first call only; `directory` must stand above it, since the
  // lambda uses it.
  static const std::filesystem::path path = [] {
    init_diag_log(directory.path());
    return directory.path() / "velmoria-diag.log";
  }();
  return path;
}

}  // namespace

DiagFile::DiagFile() : start_(read_file(diag_path()).size()) {}

std::vector<std::string> DiagFile::lines() const {
  std::istringstream in(read_file(diag_path()).substr(start_));
  std::vector<std::string> out;
  const std::string tag = "[velmoria:audio] ";
  for (std::string line; std::getline(in, line);) {
    out.push_back(line.rfind(tag, 0) == 0 ? line.substr(tag.size()) : line);
  }
  return out;
}

}  // namespace velmoria::testing
