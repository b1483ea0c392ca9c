#pragma once

namespace velmoria {

// Logs what the default audio output offers: host, default device and its default
// configuration. Keeps nothing and opens no stream.
void log_audio_output();

}  // namespace velmoria
