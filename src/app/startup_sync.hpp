#pragma once

namespace velmoria {

struct AudioState;
struct StorageState;

// The stored volume and carrier brought into the ranges the volume and carrier commands allow;
// a value that is not finite gives the default.
float safe_stored_volume(float stored);
float safe_stored_carrier(float stored);

// Copies the stored volume and carrier, made safe, into the audio state and logs them; when the
// preferences cannot be read the audio state keeps its defaults and a warning is logged.
void startup_sync(StorageState& storage, AudioState& audio);

}  // namespace velmoria
