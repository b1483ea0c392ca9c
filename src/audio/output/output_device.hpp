#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace velmoria {

// The output layer's own short name, as the start-up probe shows it.
inline constexpr std::string_view OUTPUT_LAYER_NAME = "output";

struct AudioHost {
  std::string id;  // "Alsa"
};

// An ALSA PCM, named as ALSA's configuration names it.
struct OutputDevice {
  std::string pcm_name;
};

enum class SampleFormat { I8, I16, I32, I64, U8, U16, U32, U64, F32, F64 };

struct OutputConfig {
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
  SampleFormat sample_format = SampleFormat::F32;
};

AudioHost default_host();

// The PCM "default"; none only when ALSA's configuration defines no "default" at all.
std::optional<OutputDevice> default_output_device(const AudioHost& host);

Result<std::string> device_name(const OutputDevice& device);

// What the device offers, 48000 Hz and 2 channels where its ranges allow them, else the nearest
// values it gives; the first format it takes from F32, I16, I32, F64, U16, U32, I8, U8.
Result<OutputConfig> default_output_config(const OutputDevice& device);

std::string_view sample_format_name(SampleFormat format);

// Ok("name") with quotes and backslashes escaped, or Err(text).
std::string name_debug_form(const Result<std::string>& name);

}  // namespace velmoria
