/*
 * Exercises how a detected context drives the audio: which beat it maps to, when an engine is
 * created or reused, and how AudioState keeps a pause, a discomfort stop or a failed creation. The
 * tests pass a bare detection to update_beat_for_context, then look at the state's fields and,
 * through engine_of and target_of, at the engine itself. Order matters inside each test, because
 * every step starts from the state that the one before it left.
 */
#include "audio/audio_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/context_profiles.hpp"
#include "audio/output/output_error.hpp"
#include "diag_file.hpp"
#include "support/alsa_test_device.hpp"

namespace velmoria {
namespace {

using testing::AlsaDeviceOptions;
using testing::AlsaFault;
using testing::AlsaTestDevice;
using testing::DiagFile;

// Only the context type is filled in; the other fields keep their default values.
DetectionResult detection(ContextType context) {
  DetectionResult result;
  result.context_type = context;
  return result;
}

// The pointer leaves the lock without ownership. It holds until the state drops or replaces its
// engine, and it is null when there is none.
BinauralEngine* engine_of(AudioState& audio) {
  return audio.engine.with_lock([](auto& engine) { return engine.get(); });
}

// Dereferences the result of engine_of unchecked, so a test must have an engine before it asks for
// the target.
float target_of(AudioState& audio) {
  return engine_of(audio)->cells().target_volume.get();
}

// Members are destroyed in reverse order, so the audio state and any engine in it go before the
// device they play to.
class AudioStateTest : public ::testing::Test {
 protected:
  AlsaTestDevice alsa;
  AudioState audio;
};

// An empty beat marks a pause context. Its 0.0f frequency is a filler that is not compared,
// because the loop moves on first.
TEST(ContextProfilesTest, EachContextHasItsBeatOrAPause) {
  const struct {
    ContextType context;
    std::optional<BeatType> beat;
    float frequency;
  } rows[] = {
      {ContextType::Coding, BeatType::Beta, 15.0f},
      {ContextType::Writing, BeatType::Alpha, 10.0f},
      {ContextType::Creative, BeatType::Theta, 6.0f},
      {ContextType::PassiveWatch, BeatType::Alpha, 10.0f},
      {ContextType::Communication, BeatType::Beta, 13.0f},
      {ContextType::Meeting, std::nullopt, 0.0f},
      {ContextType::Relaxation, BeatType::Theta, 6.0f},
      {ContextType::Music, std::nullopt, 0.0f},
      {ContextType::Idle, std::nullopt, 0.0f},
      {ContextType::SleepPrep, BeatType::Delta, 2.0f},
      {ContextType::Gaming, BeatType::Beta, 14.0f},
      {ContextType::Ambient, BeatType::Alpha, 10.0f},
  };
  for (const auto& row : rows) {
    const auto beat = context_beat(row.context);
    ASSERT_EQ(beat.has_value(), row.beat.has_value()) << context_type_name(row.context);
    if (!beat) continue;
    EXPECT_EQ(beat->beat_type, *row.beat) << context_type_name(row.context);
    EXPECT_EQ(beat->beat_frequency, row.frequency) << context_type_name(row.context);
  }
}

TEST_F(AudioStateTest, FirstPlayingContextCreatesTheEngineAndLaterOnesReuseIt) {
  DiagFile diag;
  update_beat_for_context(audio, detection(ContextType::Coding));
  BinauralEngine* first = engine_of(audio);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(audio.is_playing.get());
  EXPECT_FALSE(audio.is_paused.get());
  EXPECT_EQ(audio.profile.get()->beat_type, BeatType::Beta);
  EXPECT_EQ(audio.profile.get()->beat_frequency, 15.0f);

  // Changing the level between two contexts shows that an update takes the volume from the state:
  // 0.1 reaches both the parameters and the target of the engine that already runs.
  audio.volume.set(0.1f);
  update_beat_for_context(audio, detection(ContextType::Writing));
  EXPECT_EQ(engine_of(audio), first);
  const BeatProfile params = first->cells().params.get();
  EXPECT_EQ(params.beat_type, BeatType::Alpha);
  EXPECT_EQ(params.beat_frequency, 10.0f);
  EXPECT_EQ(params.volume, 0.1f);
  EXPECT_EQ(target_of(audio), 0.1f);

  const std::vector<std::string> lines = diag.lines();
  // The engine writes its own creation lines between "Creating new engine" and "Engine created
  // successfully", so the checks count from both ends of the list.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "update_beat_for_context: ctx=Coding, engine_exists=false");
  EXPECT_EQ(lines[1], "Creating new engine: Beta at 15 Hz carrier=200 vol=0.025");
  EXPECT_EQ(lines[lines.size() - 3], "Engine created successfully");
  EXPECT_EQ(lines[lines.size() - 2], "update_beat_for_context: ctx=Writing, engine_exists=true");
  EXPECT_EQ(lines.back(), "Reusing engine: Alpha at 10 Hz carrier=200");
}

TEST_F(AudioStateTest, AMappedBeatReplacesTheContextsOwnButNotAPause) {
  const ContextBeat mapped{BeatType::Gamma, 35.0f};
  update_beat_for_context(audio, detection(ContextType::Writing), mapped);
  ASSERT_NE(engine_of(audio), nullptr);
  EXPECT_EQ(engine_of(audio)->cells().params.get().beat_type, BeatType::Gamma);
  EXPECT_EQ(audio.profile.get()->beat_frequency, 35.0f);

  // The same 35 Hz mapping is passed again, but a pause context wins over it: the target drops to
  // 0 and the profile is cleared.
  update_beat_for_context(audio, detection(ContextType::Music), mapped);
  EXPECT_EQ(target_of(audio), 0.0f);
  EXPECT_FALSE(audio.profile.get().has_value());
}

TEST_F(AudioStateTest, PauseContextsFadeOutAndClearTheProfile) {
  update_beat_for_context(audio, detection(ContextType::Idle));
  EXPECT_EQ(engine_of(audio), nullptr) << "a pause context creates no engine";
  EXPECT_FALSE(audio.profile.get().has_value());

  // SleepPrep creates the engine that Meeting then silences. The engine survives and is_playing
  // stays true, so a pause context is not a stop.
  update_beat_for_context(audio, detection(ContextType::SleepPrep));
  update_beat_for_context(audio, detection(ContextType::Meeting));
  ASSERT_NE(engine_of(audio), nullptr);
  EXPECT_EQ(target_of(audio), 0.0f);
  EXPECT_FALSE(audio.profile.get().has_value());
  EXPECT_TRUE(audio.is_playing.get());

  // After a pause made by a context, the next context with a beat restores the default 0.025
  // without any resume, unlike after a pause made by the user.
  update_beat_for_context(audio, detection(ContextType::Gaming));
  EXPECT_EQ(target_of(audio), 0.025f);
}

TEST_F(AudioStateTest, UserPauseHoldsThroughNewContexts) {
  update_beat_for_context(audio, detection(ContextType::Coding));
  // A user's pause takes two steps here: the fade silences the running engine, and the flag makes
  // later updates keep it silent.
  engine_of(audio)->fade_out();
  audio.is_paused.set(true);

  // The new Theta parameters go into the engine at once while its target stays 0, so the later
  // fade_in needs no further update to play the new beat.
  update_beat_for_context(audio, detection(ContextType::Creative));
  EXPECT_EQ(target_of(audio), 0.0f);
  EXPECT_EQ(engine_of(audio)->cells().params.get().beat_type, BeatType::Theta);
  EXPECT_TRUE(audio.is_paused.get());

  engine_of(audio)->fade_in();
  EXPECT_EQ(target_of(audio), 0.025f) << "the resume brings the new beat back";
}

TEST_F(AudioStateTest, NoEngineIsCreatedWhilePausedOrStoppedUntilPlay) {
  // Starts out paused with no engine. The update records the Beta profile but creates nothing, and
  // the same detection creates the engine once the flag is cleared.
  audio.is_playing.set(true);
  audio.is_paused.set(true);
  update_beat_for_context(audio, detection(ContextType::Coding));
  EXPECT_EQ(engine_of(audio), nullptr);
  EXPECT_EQ(audio.profile.get()->beat_type, BeatType::Beta) << "kept for the resume";

  audio.is_paused.set(false);
  update_beat_for_context(audio, detection(ContextType::Coding));
  ASSERT_NE(engine_of(audio), nullptr);

  // The discomfort stop drops the engine and clears both the playing and the paused flag. What
  // holds back the Writing update below is therefore stopped_until_play, while the profile still
  // follows the context.
  stop_audio_for_discomfort(audio);
  EXPECT_EQ(engine_of(audio), nullptr);
  EXPECT_FALSE(audio.is_playing.get());
  EXPECT_FALSE(audio.is_paused.get());
  EXPECT_TRUE(audio.stopped_until_play.get());
  update_beat_for_context(audio, detection(ContextType::Writing));
  EXPECT_EQ(engine_of(audio), nullptr);
  EXPECT_EQ(audio.profile.get()->beat_type, BeatType::Alpha);
  EXPECT_FALSE(audio.is_playing.get());

  // Play clears the hold; from then on detections create engines again.
  audio.stopped_until_play.set(false);
  update_beat_for_context(audio, detection(ContextType::Writing));
  EXPECT_NE(engine_of(audio), nullptr);
}

TEST(AudioStateFailureTest, FailedCreationIsRecordedUntilOneSucceeds) {
  AudioState audio;
  const std::string message = "Failed to create audio engine: Failed to get default config: " +
                              std::string(DEVICE_NOT_AVAILABLE_TEXT);
  {
    // The faulty device lives only inside this block, while the audio state outside it carries the
    // recorded error on to the second attempt with a working device.
    AlsaTestDevice alsa(AlsaDeviceOptions{.fault = AlsaFault::MissingSlave});
    DiagFile diag;
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    update_beat_for_context(audio, detection(ContextType::Coding));
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(audio.audio_error.get(), message);
    EXPECT_EQ(engine_of(audio), nullptr);
    EXPECT_FALSE(audio.is_playing.get());
    // The profile is kept although creation failed, so the wanted beat is still known.
    EXPECT_EQ(audio.profile.get()->beat_frequency, 15.0f);
    EXPECT_EQ(diag.lines().back(), message);
    const std::string line = "[velmoria:audio] " + message + "\n";
    // The second search starts one character past the first match, so a single line cannot count
    // as both.
    const auto first = err.find(line);
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_NE(err.find(line, first + 1), std::string::npos) << "standard error shows it twice";
    EXPECT_NE(out.find("[velmoria_lib::audio][ERROR] " + line), std::string::npos) << out;
  }
  AlsaTestDevice alsa;
  // The same context is enough for another try, since the failure left no engine behind. Success
  // also clears the recorded error.
  update_beat_for_context(audio, detection(ContextType::Coding));
  EXPECT_NE(engine_of(audio), nullptr);
  EXPECT_FALSE(audio.audio_error.get().has_value());
}

}  // namespace
}  // namespace velmoria
