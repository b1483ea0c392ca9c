/*
 * Opens a stream on the default output device and steers its sound through cells shared with the
 * stream's callback. Creation goes from host to device to configuration to stream and returns a
 * failure at the first step that does not work. Afterwards the stream itself is left alone: a new
 * beat goes into params and a new level into target_volume, where the callback's side can pick
 * them up.
 */
#include "audio/binaural/binaural_engine.hpp"

#include <algorithm>

#include "audio/output/output_device.hpp"
#include "core/diag_log.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"
#include "core/number_text.hpp"

namespace velmoria {

Result<std::unique_ptr<BinauralEngine>> BinauralEngine::create(const BeatProfile& profile) {
  diag_log("BinauralEngine::new called");
  const AudioHost host = default_host();
  diag_log("host=" + host.id);
  const std::optional<OutputDevice> device = default_output_device(host);
  if (!device) return failure("No output device found");
  diag_log("device=" + name_debug_form(device_name(*device)));
  const Result<OutputConfig> config = default_output_config(*device);
  if (!config) return failure("Failed to get default config: " + config.error());
  const float sample_rate = static_cast<float>(config->sample_rate);
  const std::uint16_t channels = config->channels;
  diag_log("stream config: " + float_text(sample_rate) + " Hz, " + std::to_string(channels) +
           " channels");

  // Owned jointly by the callback and the engine, so the cells stay valid for as long as either
  // needs them.
  auto cells = std::make_shared<EngineCells>(profile);
  auto stream = OutputStream::build(
      *device, StreamSpec{channels, config->sample_rate},
      [cells, channels, sample_rate](std::span<float> buffer) {
        fill_buffer(*cells, channels, sample_rate, buffer);
      },
      [](const std::string& error) { on_stream_error(error); });
  if (!stream) return failure("Failed to build stream: " + stream.error());
  diag_log("stream built ok");
  // The stream runs from the moment it is built; there is no separate start that could fail.
  const float volume = cells->params.get().volume;
  diag_log("stream.play() called, vol=" + fixed_text(volume, 3));
  return std::unique_ptr<BinauralEngine>(new BinauralEngine(std::move(cells), std::move(*stream)));
}

void BinauralEngine::fade_out() {
  // Only the target drops to zero; params keeps its volume, which is what fade_in goes back to.
  cells_->target_volume.set(0.0f);
}

void BinauralEngine::fade_in() {
  // The target is set while params is locked, so set_engine_params cannot change the volume
  // between the read and the write.
  cells_->params.with_lock(
      [&](const BeatProfile& params) { cells_->target_volume.set(params.volume); });
}

void set_engine_params(BinauralEngine& engine, const BeatProfile& profile, bool keep_silent) {
  EngineCells& cells = *engine.cells_;
  cells.params.with_lock([&](BeatProfile& params) {
    params = profile;
    const float volume = params.volume;
    // Even when kept silent, params already holds the new volume: with a profile volume of 0.025
    // the target is 0, and a later fade_in raises it to 0.025.
    cells.target_volume.set(keep_silent ? 0.0f : volume);
  });
}

// Only reports the error, to both logs; it has no access to the engine or its cells.
void on_stream_error(const std::string& error) {
  diag_log("Stream error: " + error);
  log_error(BINAURAL_LOG_TARGET, "[velmoria:audio] Stream error: " + error);
}

}  // namespace velmoria
