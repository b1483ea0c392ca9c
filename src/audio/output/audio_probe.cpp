/*
 * Gathers a snapshot of the default output for display; a name or configuration that cannot be
 * read stays in the probe as its own error, so one failure does not hide the other.
 */
#include "audio/output/audio_probe.hpp"

namespace velmoria {

AudioProbe probe_audio_output() {
  const AudioHost host = default_host();
  AudioProbe probe{std::string(OUTPUT_LAYER_NAME), host.id, std::nullopt};
  if (const std::optional<OutputDevice> device = default_output_device(host)) {
    probe.device = DeviceProbe{device_name(*device), default_output_config(*device)};
  }
  return probe;
}

std::string output_config_text(const OutputConfig& config) {
  return std::to_string(config.sample_rate) + " Hz, " + std::to_string(config.channels) +
         " channels, " + std::string(sample_format_name(config.sample_format));
}

}  // namespace velmoria
