/*
 * Answers the page's path commands with plain text operations on paths plus lookups of known
 * directories. invoke_path claims a command only if its name is in a fixed list, then
 * run_path_command reads the arguments from the message, computes the result and hands back a
 * value or a failure text for answer to send. Path results other than those of dirname, extname
 * and basename leave through normal_text, so they share one spelling. Apart from the current
 * directory used by resolve, nothing here consults the file system about the path it is given.
 */
#include "shell/detail/path_module.hpp"

#include <glib.h>

#include <filesystem>
#include <map>

#include "shell/application.hpp"
#include "shell/paths.hpp"
#include "shell/plugin_args.hpp"

namespace velmoria {

namespace {

namespace fs = std::filesystem;

// One element that isn't a string fails the whole command, so joined never works on a partial
// list. An empty array passes and ends up as "." in normal_text.
Result<std::vector<std::string>> paths_arg(const InvokeMessage& message) {
  const nlohmann::json paths = TRY(json_arg(message, "paths"));
  if (!paths.is_array()) return failure("invalid args `paths` for command: expected a sequence");
  std::vector<std::string> parts;
  for (const auto& part : paths) {
    if (!part.is_string()) return failure("invalid args `paths`: expected strings");
    parts.push_back(part.get<std::string>());
  }
  return parts;
}

// The /= operator adds separators itself and lets an absolute part replace all before it: "a", "b"
// gives "a/b", but "a", "/b" gives "/b".
fs::path joined(const std::vector<std::string>& parts) {
  fs::path path;
  for (const auto& part : parts) path /= part;
  return path;
}

// Resolves "." and ".." by text alone, without following symbolic links. lexically_normal keeps a
// trailing slash, so "a/b/../" becomes "a/" and is cut to "a"; the size check keeps the root "/"
// whole.
std::string normal_text(const fs::path& path) {
  std::string text = path.lexically_normal().string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text.empty() ? "." : text;
}

// GLib returns null for a directory the user has not configured, which reaches the page as an
// unknown directory. The string belongs to GLib, so it is copied into the path and not freed.
std::optional<fs::path> special(GUserDirectory directory) {
  const char* path = g_get_user_special_dir(directory);
  if (path == nullptr) return std::nullopt;
  return fs::path(path);
}

// AppData and AppLocalData share one directory, as do Data and LocalData. The names are matched
// exactly, including case.
std::optional<fs::path> base_directory(const std::string& name, const Application& app) {
  const std::string& id = app.context().config.identifier;
  if (name == "AppData" || name == "AppLocalData") return app.data_dir();
  if (name == "AppLog") return app.log_dir();
  if (name == "AppConfig") return fs::path(g_get_user_config_dir()) / id;
  if (name == "AppCache") return fs::path(g_get_user_cache_dir()) / id;
  if (name == "Data" || name == "LocalData") return data_root();
  if (name == "Config") return fs::path(g_get_user_config_dir());
  if (name == "Cache") return fs::path(g_get_user_cache_dir());
  if (name == "Home") return fs::path(g_get_home_dir());
  if (name == "Temp") return fs::path(g_get_tmp_dir());
  if (name == "Runtime") return fs::path(g_get_user_runtime_dir());
  static const std::map<std::string, GUserDirectory> SPECIAL{
      {"Desktop", G_USER_DIRECTORY_DESKTOP},    {"Document", G_USER_DIRECTORY_DOCUMENTS},
      {"Download", G_USER_DIRECTORY_DOWNLOAD},  {"Audio", G_USER_DIRECTORY_MUSIC},
      {"Picture", G_USER_DIRECTORY_PICTURES},   {"Public", G_USER_DIRECTORY_PUBLIC_SHARE},
      {"Template", G_USER_DIRECTORY_TEMPLATES}, {"Video", G_USER_DIRECTORY_VIDEOS},
  };
  const auto found = SPECIAL.find(name);
  if (found != SPECIAL.end()) return special(found->second);
  return std::nullopt;
}

Result<nlohmann::json> run_path_command(std::string_view command, const InvokeMessage& message,
                                        const Application& app) {
  if (command == "join" || command == "resolve") {
    fs::path path = joined(TRY(paths_arg(message)));
    // An absolute path replaces the current directory, a relative one is put below it: with "/srv"
    // current, "a/../b" resolves to "/srv/b".
    if (command == "resolve") path = fs::current_path() / path;
    return normal_text(path);
  }
  if (command == "resolve_directory") {
    const std::string directory = TRY(string_arg(message, "directory"));
    auto base = base_directory(directory, app);
    if (!base) return failure("unknown directory `" + directory + "`");
    // The sub-path is optional; if it is absent or not a string, the base directory is returned
    // alone.
    const nlohmann::json* sub = find_payload_member(message, "path");
    if (sub != nullptr && sub->is_string()) *base /= sub->get<std::string>();
    return normal_text(*base);
  }
  const std::string text = TRY(string_arg(message, "path"));
  const fs::path path(text);
  if (command == "is_absolute") return path.is_absolute();
  if (command == "normalize") return normal_text(path);
  if (command == "dirname") {
    // Normalized first because parent_path of "/a/b/" would be "/a/b"; this way it is "/a". A bare
    // name such as "file" has an empty parent and fails, while "/" is its own parent.
    const fs::path parent = fs::path(normal_text(path)).parent_path();
    if (parent.empty()) return failure("path `" + text + "` has no parent");
    return parent.string();
  }
  if (command == "extname") {
    // Only the last extension counts, so "a.tar.gz" gives "gz" once the dot is cut off. A name
    // like ".profile" has none, since a leading dot does not start an extension.
    const fs::path extension = path.filename().extension();
    if (extension.empty()) return failure("path `" + text + "` has no extension");
    return extension.string().substr(1);
  }
  // basename
  std::string name = fs::path(normal_text(path)).filename().string();
  const nlohmann::json* ext = find_payload_member(message, "ext");
  if (ext != nullptr && ext->is_string()) {
    const std::string suffix = ext->get<std::string>();
    // The suffix has to be shorter than the name, so "photo.png" without ".png" is "photo", but a
    // file called ".png" keeps its name instead of becoming empty.
    if (name.size() > suffix.size() && name.ends_with(suffix))
      name.resize(name.size() - suffix.size());
  }
  return name;
}

bool invoke_path(std::string_view command, InvokeMessage& message, Application& app) {
  static constexpr std::string_view COMMANDS[] = {
      "basename", "dirname",   "extname", "is_absolute",
      "join",     "normalize", "resolve", "resolve_directory"};
  // run_path_command treats whatever it does not recognize as basename, so a name must pass this
  // list first. A command added there has to be added here too.
  if (std::find(std::begin(COMMANDS), std::end(COMMANDS), command) == std::end(COMMANDS)) {
    return false;
  }
  answer(message, run_path_command(command, message, app));
  return true;
}

}  // namespace

Plugin path_module() {
  return Plugin{"path", nullptr, &invoke_path};
}

}  // namespace velmoria
