// Any command name with any payload through the dispatcher, over a real database. The audio,
// detector and sign-in server states are not managed, so the commands that would start sound,
// talk to X11 or open a socket decode their arguments and then stop at the missing state; the
// commands that reach the desktop session (secret store, audio probe) are left out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth_server/auth_states.hpp"
#include "commands/invoke_handler.hpp"
#include "commands/mapping_rules.hpp"
#include "commands/safety_state.hpp"
#include "storage/storage_state.hpp"
#include "support/main_context_owner.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace {

struct Fixture {
  velmoria::testing::MainContextOwner main_thread;
  // SQLite's syncs would dominate on a disk-backed /tmp.
  velmoria::testing::ScopedEnv tmpdir{"TMPDIR", "/dev/shm"};
  velmoria::testing::TempDir data_dir;
  velmoria::StateRegistry states;

  Fixture() {
    auto storage = velmoria::open_storage(data_dir.path());
    if (!storage) std::abort();
    states.manage(std::shared_ptr<velmoria::StorageState>(std::move(*storage)));
    states.manage(std::make_shared<velmoria::SafetyState>());
    states.manage(std::make_shared<velmoria::MappingRules>());
    states.manage(std::make_shared<velmoria::DesktopAuthState>());
  }
};

bool left_out(std::string_view name) {
  return name == "ping_audio" || name.starts_with("secret_store_");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The bodies log to standard output; libFuzzer reports on standard error.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = input.find('\n');
  const std::string_view name = input.substr(0, line_end);
  if (left_out(name)) return 0;
  const std::string_view rest =
      line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);

  velmoria::InvokeMessage message;
  message.command = std::string(name);
  nlohmann::json payload = nlohmann::json::parse(rest, nullptr, false);
  if (payload.is_discarded()) {
    message.payload = std::vector<std::uint8_t>(rest.begin(), rest.end());
  } else {
    message.payload = std::move(payload);
  }
  message.window_label = "main";
  int answers = 0;
  message.resolve = [&answers](const std::string& json) {
    ++answers;
    if (nlohmann::json::parse(json, nullptr, false).is_discarded()) std::abort();
  };
  message.reject = [&answers](const nlohmann::json& error) {
    ++answers;
    if (!error.is_string() || error.get_ref<const std::string&>().empty()) std::abort();
  };
  message.emit = [](const std::string&, const std::string&) {};

  const bool handled = velmoria::invoke_handler(std::move(message), fixture.states);
  if (answers != (handled ? 1 : 0)) std::abort();
  return 0;
}
