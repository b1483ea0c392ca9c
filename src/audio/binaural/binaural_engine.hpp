#pragma once

#include <memory>
#include <string>

#include "audio/binaural/engine_cells.hpp"
#include "audio/output/output_stream.hpp"
#include "core/result.hpp"
#include "core/types.hpp"

namespace velmoria {

// Two sine tones on the default output device, one per ear, gliding toward a target volume.
// Created and driven on the main thread; synthesis runs on the stream's output thread.
class BinauralEngine {
 public:
  // Starts at the profile's full volume at once.
  static Result<std::unique_ptr<BinauralEngine>> create(const BeatProfile& profile);

  // Stops the stream at once (no fade) and joins its thread.
  ~BinauralEngine() = default;
  BinauralEngine(const BinauralEngine&) = delete;
  BinauralEngine& operator=(const BinauralEngine&) = delete;

  // Target 0.0: the sound fades out while the stream keeps running.
  void fade_out();
  // Target back to the volume of the current parameters.
  void fade_in();

  // The cells shared with the output thread, to read what the engine is set to.
  EngineCells& cells() { return *cells_; }

 private:
  BinauralEngine(std::shared_ptr<EngineCells> cells, std::unique_ptr<OutputStream> stream)
      : cells_(std::move(cells)), stream_(std::move(stream)) {}

  // Destroyed in reverse order: the stream and its thread end before the cells are let go.
  std::shared_ptr<EngineCells> cells_;
  std::unique_ptr<OutputStream> stream_;

  friend void set_engine_params(BinauralEngine& engine, const BeatProfile& profile,
                                bool keep_silent);
};

// New beat and carrier from the next buffer on, phases continuing; target := the profile's
// volume, or 0.0 with keep_silent so a paused engine stays paused until fade_in.
void set_engine_params(BinauralEngine& engine, const BeatProfile& profile, bool keep_silent);

// The stream's error callback: a diagnostic line and an error record, nothing else.
void on_stream_error(const std::string& error);

}  // namespace velmoria
