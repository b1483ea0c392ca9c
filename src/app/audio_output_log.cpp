#include "app/audio_output_log.hpp"

#include "audio/output/audio_probe.hpp"
#include "core/log.hpp"

namespace velmoria {
namespace {

constexpr std::string_view TARGET = "velmoria_lib";

}  // namespace

void log_audio_output() {
  const AudioProbe probe = probe_audio_output();
  log_info(TARGET, "[velmoria:startup] " + probe.layer_name + " host: " + probe.host_name);
  if (!probe.device) {
    log_error(TARGET, "[velmoria:startup] NO OUTPUT DEVICE FOUND — audio will not work!");
    return;
  }
  log_info(TARGET,
           "[velmoria:startup] default output device: " + name_debug_form(probe.device->name));
  if (!probe.device->config) {
    log_error(TARGET,
              "[velmoria:startup] failed to get default config: " + probe.device->config.error());
    return;
  }
  log_info(TARGET, "[velmoria:startup] config: " + output_config_text(*probe.device->config));
}

}  // namespace velmoria
