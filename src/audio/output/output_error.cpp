#include "audio/output/output_error.hpp"

#include <alsa/asoundlib.h>

#include <cerrno>

namespace velmoria {

std::string backend_error_text(std::string_view alsa_call, int alsa_error) {
  return std::string(BACKEND_ERROR_PREFIX) + std::string(alsa_call) + ": " +
         snd_strerror(alsa_error);
}

std::string open_error_text(int alsa_error) {
  if (alsa_error == -ENOENT || alsa_error == -ENODEV || alsa_error == -EBUSY) {
    return std::string(DEVICE_NOT_AVAILABLE_TEXT);
  }
  return backend_error_text("snd_pcm_open", alsa_error);
}

}  // namespace velmoria
