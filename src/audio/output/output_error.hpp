#pragma once

#include <string>
#include <string_view>

namespace velmoria {

// The three error descriptions of the output layer, as callers show them.
inline constexpr std::string_view DEVICE_NOT_AVAILABLE_TEXT =
    "The requested device is no longer available. For example, it has been unplugged.";
inline constexpr std::string_view STREAM_TYPE_NOT_SUPPORTED_TEXT =
    "The requested stream type is not supported by the device.";
inline constexpr std::string_view BACKEND_ERROR_PREFIX = "A backend-specific error has occurred: ";

// "A backend-specific error has occurred: " with the failing ALSA call and ALSA's own text.
std::string backend_error_text(std::string_view alsa_call, int alsa_error);

// The text for a failed snd_pcm_open: a missing, unplugged or busy device is "not available".
std::string open_error_text(int alsa_error);

}  // namespace velmoria
