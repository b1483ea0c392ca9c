#pragma once

#include <string_view>

namespace velmoria {

// The targets of the application's log records, one per module.
inline constexpr std::string_view APP_LOG_TARGET = "velmoria_lib";
inline constexpr std::string_view COMMANDS_LOG_TARGET = "velmoria_lib::commands";
inline constexpr std::string_view AUDIO_LOG_TARGET = "velmoria_lib::audio";
inline constexpr std::string_view BINAURAL_LOG_TARGET = "velmoria_lib::audio::binaural";
inline constexpr std::string_view AUTH_SERVER_LOG_TARGET = "velmoria_lib::auth_server";

}  // namespace velmoria
