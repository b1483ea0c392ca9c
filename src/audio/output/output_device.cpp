/*
 * Finds the default ALSA playback device and works out a configuration it accepts. The lookup only
 * reads ALSA's configuration tree, while default_output_config opens the PCM, narrows one set of
 * hardware parameters step by step and closes the PCM again on return. Nothing is installed on the
 * device, so a stream must negotiate its own parameters later.
 */
#include "audio/output/output_device.hpp"

#include <alsa/asoundlib.h>

#include <array>
#include <utility>

#include "audio/output/output_error.hpp"
#include "audio/output/pcm_handle.hpp"
#include "core/debug_text.hpp"

namespace velmoria {
namespace {

constexpr unsigned PREFERRED_RATE = 48000;
constexpr unsigned PREFERRED_CHANNELS = 2;

// Tried from top to bottom, so the order decides which format wins. I64 and U64 have no entry and
// are therefore never picked.
constexpr std::array<std::pair<snd_pcm_format_t, SampleFormat>, 8> FORMAT_PREFERENCE{{
    {SND_PCM_FORMAT_FLOAT, SampleFormat::F32},
    {SND_PCM_FORMAT_S16, SampleFormat::I16},
    {SND_PCM_FORMAT_S32, SampleFormat::I32},
    {SND_PCM_FORMAT_FLOAT64, SampleFormat::F64},
    {SND_PCM_FORMAT_U16, SampleFormat::U16},
    {SND_PCM_FORMAT_U32, SampleFormat::U32},
    {SND_PCM_FORMAT_S8, SampleFormat::I8},
    {SND_PCM_FORMAT_U8, SampleFormat::U8},
}};

}  // namespace

AudioHost default_host() {
  return AudioHost{"Alsa"};
}

std::optional<OutputDevice> default_output_device(const AudioHost& /*host*/) {
  // Reads the configuration afresh when its files changed, as snd_pcm_open would.
  snd_config_t* top = nullptr;
  if (snd_config_update_ref(&top) < 0) return std::nullopt;
  snd_config_t* node = nullptr;
  const bool defined = snd_config_search(top, "pcm.default", &node) == 0;
  // The reference is given back before either return. The node points into this tree, so only the
  // search result is used from here on.
  snd_config_unref(top);
  if (!defined) return std::nullopt;
  return OutputDevice{"default"};
}

Result<std::string> device_name(const OutputDevice& device) {
  return device.pcm_name;
}

Result<OutputConfig> default_output_config(const OutputDevice& device) {
  snd_pcm_t* raw = nullptr;
  // In non-blocking mode a PCM that is in use fails at once with -EBUSY instead of waiting for its
  // holder.
  if (int err =
          snd_pcm_open(&raw, device.pcm_name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
      err < 0) {
    return failure(open_error_text(err));
  }
  PcmHandle pcm(raw);
  snd_pcm_hw_params_t* raw_params = nullptr;
  if (int err = snd_pcm_hw_params_malloc(&raw_params); err < 0) {
    return failure(backend_error_text("snd_pcm_hw_params_malloc", err));
  }
  HwParams params(raw_params);
  if (int err = snd_pcm_hw_params_any(pcm.get(), params.get()); err < 0) {
    return failure(backend_error_text("snd_pcm_hw_params_any", err));
  }
  if (snd_pcm_hw_params_set_access(pcm.get(), params.get(), SND_PCM_ACCESS_RW_INTERLEAVED) < 0) {
    return failure(std::string(STREAM_TYPE_NOT_SUPPORTED_TEXT));
  }
  OutputConfig config;
  bool found_format = false;
  for (const auto& [alsa_format, format] : FORMAT_PREFERENCE) {
    // Each successful set narrows what params still allows, so the channels and rate below are
    // chosen among those possible with this format.
    if (snd_pcm_hw_params_test_format(pcm.get(), params.get(), alsa_format) == 0 &&
        snd_pcm_hw_params_set_format(pcm.get(), params.get(), alsa_format) == 0) {
      config.sample_format = format;
      found_format = true;
      break;
    }
  }
  if (!found_format) return failure(std::string(STREAM_TYPE_NOT_SUPPORTED_TEXT));
  unsigned channels = PREFERRED_CHANNELS;
  // ALSA writes the count it chose back into channels. The upper bound protects the 16-bit cast
  // below, where 65536 would turn into 0.
  if (snd_pcm_hw_params_set_channels_near(pcm.get(), params.get(), &channels) < 0 ||
      channels == 0 || channels > 0xFFFF) {
    return failure(std::string(STREAM_TYPE_NOT_SUPPORTED_TEXT));
  }
  unsigned rate = PREFERRED_RATE;
  int dir = 0;
  // The rate is replaced by the nearest one on offer: a device that only runs at 44100 Hz leaves
  // 44100 here.
  if (snd_pcm_hw_params_set_rate_near(pcm.get(), params.get(), &rate, &dir) < 0 || rate == 0) {
    return failure(std::string(STREAM_TYPE_NOT_SUPPORTED_TEXT));
  }
  config.channels = static_cast<std::uint16_t>(channels);
  config.sample_rate = rate;
  return config;
}

std::string_view sample_format_name(SampleFormat format) {
  switch (format) {
    case SampleFormat::I8:
      return "I8";
    case SampleFormat::I16:
      return "I16";
    case SampleFormat::I32:
      return "I32";
    case SampleFormat::I64:
      return "I64";
    case SampleFormat::U8:
      return "U8";
    case SampleFormat::U16:
      return "U16";
    case SampleFormat::U32:
      return "U32";
    case SampleFormat::U64:
      return "U64";
    case SampleFormat::F32:
      return "F32";
    case SampleFormat::F64:
      return "F64";
  }
  // Reached only by a value that matches no enumerator.
  return "F32";
}

std::string name_debug_form(const Result<std::string>& name) {
  if (!name) return "Err(" + name.error() + ")";
  return "Ok(" + debug_quoted(*name) + ")";
}

}  // namespace velmoria
