#include "audio/output/output_error.hpp"

#include <alsa/asoundlib.h>

#include <cerrno>

#include "core/errno_text.hpp"

namespace velmoria {

std::string backend_error_text(std::string_view alsa_call, int alsa_error) {
  // Below SND_ERROR_BEGIN ALSA's codes are negated errno values, for which snd_strerror gives
  // strerror's text; that is not safe on the output thread, which reports stream failures here.
  const bool errno_code = alsa_error > -SND_ERROR_BEGIN && alsa_error < SND_ERROR_BEGIN;
  return std::string(BACKEND_ERROR_PREFIX) + std::string(alsa_call) + ": " +
         (errno_code ? errno_text(alsa_error < 0 ? -alsa_error : alsa_error)
                     : std::string(snd_strerror(alsa_error)));
}

std::string open_error_text(int alsa_error) {
  if (alsa_error == -ENOENT || alsa_error == -ENODEV || alsa_error == -EBUSY) {
    return std::string(DEVICE_NOT_AVAILABLE_TEXT);
  }
  return backend_error_text("snd_pcm_open", alsa_error);
}

}  // namespace velmoria
