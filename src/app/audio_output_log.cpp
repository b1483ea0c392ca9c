/*
 * Reports the default audio output in the application log, working from a single probe. The report
 * goes from host to device to configuration, each needing the one before, so the first missing
 * piece is logged as an error and ends it.
 */
#include "app/audio_output_log.hpp"

#include "audio/output/audio_probe.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"

namespace velmoria {

void log_audio_output() {
  const AudioProbe probe = probe_audio_output();
  log_info(APP_LOG_TARGET, "[velmoria:startup] " + probe.layer_name + " host: " + probe.host_name);
  if (!probe.device) {
    log_error(APP_LOG_TARGET, "[velmoria:startup] NO OUTPUT DEVICE FOUND — audio will not work!");
    return;
  }
  log_info(APP_LOG_TARGET,
           "[velmoria:startup] default output device: " + name_debug_form(probe.device->name));
  if (!probe.device->config) {
    log_error(APP_LOG_TARGET,
              "[velmoria:startup] failed to get default config: " + probe.device->config.error());
    return;
  }
  log_info(APP_LOG_TARGET,
           "[velmoria:startup] config: " + output_config_text(*probe.device->config));
}

}  // namespace velmoria
