#pragma once

#include <optional>
#include <string>

#include "audio/output/output_device.hpp"
#include "core/result.hpp"

namespace velmoria {

struct DeviceProbe {
  Result<std::string> name;
  Result<OutputConfig> config;
};

// What start-up logs about the default output: the layer, its host, and the default device's
// name and default configuration (none when there is no default device). Opens no stream.
struct AudioProbe {
  std::string layer_name;
  std::string host_name;
  std::optional<DeviceProbe> device;
};

AudioProbe probe_audio_output();

// "48000 Hz, 2 channels, F32"
std::string output_config_text(const OutputConfig& config);

}  // namespace velmoria
