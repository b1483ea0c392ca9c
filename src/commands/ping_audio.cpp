/*
 * Looks up the default output device and its configuration and describes them in one line of text;
 * a missing device or configuration becomes a failure instead.
 */
#include "commands/ping_audio.hpp"

#include "audio/output/output_device.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"

namespace velmoria {

Result<std::string> ping_audio() {
  const std::optional<OutputDevice> device = default_output_device(default_host());
  if (!device) return failure("No output device found. Connect speakers or headphones.");
  const Result<OutputConfig> config = default_output_config(*device);
  if (!config) return failure("Failed to get audio config: " + config.error());
  // An unreadable name is no failure: the PCM name takes its place, giving for example "default at
  // 48000 Hz / 2 ch".
  const Result<std::string> name = device_name(*device);
  const std::string text = name.value_or(device->pcm_name) + " at " +
                           std::to_string(config->sample_rate) + " Hz / " +
                           std::to_string(config->channels) + " ch";
  log_info(COMMANDS_LOG_TARGET, "[velmoria:transport] ping_audio → " + text);
  return text;
}

}  // namespace velmoria
