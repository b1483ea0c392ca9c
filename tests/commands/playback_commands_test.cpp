/*
 * Plays, pauses and adjusts sound through command calls, then reads the result from the status and
 * from the engine itself. The shared state is in app.audio: an optional engine, a beat profile, an
 * error text and the playing and paused flags, from which the transport state is derived. An
 * override with a beat starts an engine, toggle_playback pauses or resumes it or builds one from
 * the profile, and the level commands set values that outlast the engine's pauses. Tests that need
 * sound first call start_coding; the failure tests swap the ALSA device instead.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/command_call.hpp"
#include "support/alsa_test_device.hpp"

namespace velmoria::testing {
namespace {

using nlohmann::json;

class PlaybackCommandsTest : public ::testing::Test {
 protected:
  AlsaTestDevice alsa{AlsaDeviceOptions{}};
  CommandStates app;

  // An engine playing the Coding beat, as the first detection would start it.
  void start_coding() {
    // A failed ASSERT returns from this helper alone, so the calling test goes on to its next
    // line.
    ASSERT_EQ(app("set_manual_override", {{"contextType", "coding"}}).value(), "\"Coding\"");
    ASSERT_NE(app.engine(), nullptr);
  }
};

TEST_F(PlaybackCommandsTest, AFreshStartIsIdleWithTheDefaults) {
  // Compared as text, not as parsed JSON, so the key order and the number forms (0.0, 200.0) are
  // fixed as well.
  EXPECT_EQ(app("get_status").value(),
            R"({"context_type":"Ambient","app_name":"","window_title":"","url":null,)"
            R"("beat_type":"None","beat_frequency":0.0,"volume":0.025,"carrier_frequency":200.0,)"
            R"("is_playing":false,"is_paused":false,"auto_detect_enabled":true,)"
            R"("manual_override":null,"audio_error":null,"transport_state":"idle"})");
}

TEST_F(PlaybackCommandsTest, TheTransportStateTakesTheFirstRuleThatHolds) {
  start_coding();
  // Holds the engine while a case runs without one, so that the same engine can be put back later
  // instead of a new one being started.
  std::unique_ptr<BinauralEngine> kept;
  struct Case {
    bool error, engine, paused, playing;
    std::string expected;
  };
  // The rules in order: an error wins over everything, then a missing engine means idle, then
  // paused, then playing, and an engine with neither flag is ready. The second case has an error
  // and no engine and still reads error; the third has both flags set but no engine and reads
  // idle.
  const Case cases[] = {
      {true, true, false, true, "error"},   {true, false, false, false, "error"},
      {false, false, true, true, "idle"},   {false, true, true, true, "paused"},
      {false, true, true, false, "paused"}, {false, true, false, true, "playing"},
      {false, true, false, false, "ready"},
  };
  for (const Case& each : cases) {
    app.audio->audio_error.set(each.error ? std::optional<std::string>("broken") : std::nullopt);
    app.audio->engine.with_lock([&](std::unique_ptr<BinauralEngine>& engine) {
      // The engine moves only when its place differs from what the case needs. Case one leaves it,
      // case two parks it, case three finds it parked already and case four brings it back. Moving
      // without these checks would overwrite the held engine with null.
      if (each.engine && !engine) engine = std::move(kept);
      if (!each.engine && engine) kept = std::move(engine);
    });
    app.audio->is_paused.set(each.paused);
    app.audio->is_playing.set(each.playing);
    EXPECT_EQ(app.status()["transport_state"], each.expected)
        << each.error << each.engine << each.paused << each.playing;
  }
}

TEST_F(PlaybackCommandsTest, ToggleWithoutEngineOrProfileOnlySetsTheFlags) {
  ::testing::internal::CaptureStdout();
  // The answer is the new playing flag, so true here means that play was requested, not that
  // anything sounds.
  EXPECT_EQ(app("toggle_playback").value(), "true");
  const std::string logged = ::testing::internal::GetCapturedStdout();
  for (const std::string line :
       {"[velmoria_lib::commands][INFO] [velmoria:audio] toggle_playback: was_playing=false "
        "was_paused=false engine=false profile=false\n",
        "[velmoria_lib::commands][WARN] [velmoria:audio] toggle_playback → play requested but no "
        "engine and no profile\n",
        "[velmoria_lib::commands][INFO] [velmoria:audio] toggle_playback → result=true\n"}) {
    // Each line is searched for by itself, so other output may stand between them.
    EXPECT_NE(logged.find(line), std::string::npos) << line << logged;
  }
  const json status = app.status();
  EXPECT_EQ(status["is_playing"], true);
  // The playing flag is set, yet the state is idle because the rule for a missing engine comes
  // before the one for playing.
  EXPECT_EQ(status["transport_state"], "idle");
  EXPECT_EQ(app.engine(), nullptr);
}

TEST_F(PlaybackCommandsTest, ToggleTwicePausesAndResumesTheEngine) {
  start_coding();
  EXPECT_EQ(app.status()["transport_state"], "playing");
  ::testing::internal::CaptureStdout();
  // A pause keeps the engine and takes its target volume to zero; the second toggle takes it back
  // to the user's volume, here the default 0.025.
  EXPECT_EQ(app("toggle_playback").value(), "false");
  EXPECT_EQ(app.target_volume(), 0.0f);
  EXPECT_EQ(app.status()["transport_state"], "paused");
  EXPECT_EQ(app("toggle_playback").value(), "true");
  EXPECT_EQ(app.target_volume(), 0.025f);
  EXPECT_EQ(app.status()["transport_state"], "playing");
  const std::string logged = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(logged.find("[velmoria:audio] toggle_playback → paused (fade_out)\n"),
            std::string::npos)
      << logged;
  EXPECT_NE(logged.find("[velmoria:audio] toggle_playback → resume (fade_in)\n"), std::string::npos)
      << logged;
}

TEST_F(PlaybackCommandsTest, AContextWithoutABeatStaysSilentThroughVolumeAndResume) {
  start_coding();
  ASSERT_EQ(app("set_manual_override", {{"contextType", "meeting"}}).value(), "\"Meeting\"");
  EXPECT_EQ(app.target_volume(), 0.0f);
  // The new volume is remembered but must not reach the engine while the context has no beat, or a
  // silent context would start to sound.
  app("set_volume", {{"volume", 0.1}});
  EXPECT_EQ(app.target_volume(), 0.0f);
  // Pausing and resuming must not bring sound back either: the flags change as usual, but the
  // fade-in target stays zero.
  EXPECT_EQ(app("toggle_playback").value(), "false");
  EXPECT_EQ(app("toggle_playback").value(), "true");
  EXPECT_EQ(app.target_volume(), 0.0f);
  // The next context with a beat plays at the level set meanwhile.
  ASSERT_EQ(app("set_manual_override", {{"contextType", "coding"}}).value(), "\"Coding\"");
  EXPECT_EQ(app.target_volume(), 0.1f);
}

TEST_F(PlaybackCommandsTest, ToggleCreatesAnEngineFromTheProfileWithTheUserLevels) {
  // Puts a profile in place without an engine, the one situation in which a toggle has to create
  // the engine itself. Its carrier of 200 and volume of 0.025 differ from the levels set next, so
  // the test can tell which of them the new engine takes.
  app.audio->profile.set(BeatProfile{6.0f, 200.0f, 0.025f, BeatType::Theta});
  // No engine exists yet to receive these levels, so they have to be remembered until the toggle
  // builds one.
  app("set_volume", {{"volume", 0.1}});
  app("set_carrier_frequency", {{"freq", 300}});
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(app("toggle_playback").value(), "true");
  const std::string logged = ::testing::internal::GetCapturedStdout();
  // The logged vol=0.100 is the user's level, not the 0.025 of the profile, so the levels are
  // already merged when the engine is created.
  for (const std::string line :
       {"[velmoria:audio] toggle_playback → creating engine from profile: Theta 6Hz vol=0.100\n",
        "[velmoria:audio] toggle_playback → engine created ok\n"}) {
    EXPECT_NE(logged.find(line), std::string::npos) << line << logged;
  }
  ASSERT_NE(app.engine(), nullptr);
  const BeatProfile params = app.engine_params();
  EXPECT_EQ(params.beat_type, BeatType::Theta);
  EXPECT_EQ(params.beat_frequency, 6.0f);
  EXPECT_EQ(params.carrier_frequency, 300.0f);
  EXPECT_EQ(params.volume, 0.1f);
  EXPECT_EQ(app.target_volume(), 0.1f);
  const json status = app.status();
  EXPECT_EQ(status["beat_type"], "Theta");
  EXPECT_EQ(status["transport_state"], "playing");
}

TEST_F(PlaybackCommandsTest, LevelsAreClampedToTheCommandRanges) {
  struct Case {
    std::string command, key;
    json value;
    std::string field;
    double expected;
  };
  // Volume is held to 0 to 0.25 and the carrier to 100 to 400, while values in between, such as
  // 0.1 and 250.5, pass unchanged. 1e39 is larger than a 32-bit float can hold and still has to
  // end at the upper limit.
  const Case cases[] = {
      {"set_volume", "volume", 1, "volume", 0.25},
      {"set_volume", "volume", -3, "volume", 0.0},
      {"set_volume", "volume", 0.1, "volume", 0.1},
      {"set_volume", "volume", 1e39, "volume", 0.25},
      {"set_carrier_frequency", "freq", 50, "carrier_frequency", 100.0},
      {"set_carrier_frequency", "freq", 1000, "carrier_frequency", 400.0},
      {"set_carrier_frequency", "freq", 250.5, "carrier_frequency", 250.5},
  };
  for (const Case& each : cases) {
    // The answer is null whether or not the value was clamped, so the effective level has to be
    // read from the status.
    EXPECT_EQ(app(each.command, {{each.key, each.value}}).value(), "null");
    // The exact comparison with the double 0.1 works because the status carries the short decimal
    // form of the 32-bit value. Plain widening would give about 0.1000000015 and fail.
    EXPECT_EQ(app.status()[each.field].get<double>(), each.expected) << each.value.dump();
  }
}

TEST_F(PlaybackCommandsTest, AFloatArgumentAcceptsOnlyNumbers) {
  const std::string wrapper = "invalid args `volume` for command `set_volume`: ";
  // A missing key and a null value are told apart by their texts, and keys are case sensitive, so
  // Volume counts as missing.
  EXPECT_EQ(app("set_volume").error(), wrapper + "command set_volume missing required key volume");
  EXPECT_EQ(app("set_volume", {{"volume", "0.1"}}).error(),
            wrapper + "invalid type: string \"0.1\", expected f32");
  EXPECT_EQ(app("set_volume", {{"volume", nullptr}}).error(),
            wrapper + "invalid type: unit value, expected f32");
  EXPECT_EQ(app("set_volume", {{"Volume", 0.1}}).error(),
            wrapper + "command set_volume missing required key volume");
  // The default is still in place, so no rejected call has changed the volume.
  EXPECT_EQ(app.status()["volume"], 0.025);
}

TEST_F(PlaybackCommandsTest, APauseHoldsThroughLevelChangesAndDetections) {
  start_coding();
  // Pauses the engine, so the three calls after it all arrive during the pause.
  app("toggle_playback");
  app("set_volume", {{"volume", 0.1}});
  app("set_carrier_frequency", {{"freq", 300}});
  app("set_manual_override", {{"contextType", "writing"}});
  EXPECT_EQ(app.target_volume(), 0.0f);
  // The engine's parameters take the new beat, carrier and volume at once, and only the target
  // volume stays at zero. A resume then needs no further update to play the right sound.
  const BeatProfile kept = app.engine_params();
  EXPECT_EQ(kept.beat_type, BeatType::Alpha);
  EXPECT_EQ(kept.carrier_frequency, 300.0f);
  EXPECT_EQ(kept.volume, 0.1f);
  EXPECT_EQ(app.status()["transport_state"], "paused");

  // Only the user's resume brings the sound back, at the level set meanwhile.
  EXPECT_EQ(app("toggle_playback").value(), "true");
  EXPECT_EQ(app.target_volume(), 0.1f);
}

TEST_F(PlaybackCommandsTest, LevelChangesWhilePlayingReachTheEngineAndOutliveACarrierChange) {
  start_coding();
  app("set_volume", {{"volume", 0.2}});
  EXPECT_EQ(app.target_volume(), 0.2f);
  // A carrier change must carry the current level along; falling back to the default would drop
  // the target from 0.2 to 0.025.
  app("set_carrier_frequency", {{"freq", 150}});
  EXPECT_EQ(app.engine_params().carrier_frequency, 150.0f);
  EXPECT_EQ(app.target_volume(), 0.2f);
  // A pause and a resume, to show that the fade-in also returns to the user's 0.2.
  app("toggle_playback");
  app("toggle_playback");
  EXPECT_EQ(app.target_volume(), 0.2f);
}

TEST(PlaybackFailureTest, AnEngineThatCannotStartIsReportedUntilOneDoes) {
  // Optional, so that the device can be replaced while app lives on. Calling emplace again
  // destroys the old device before it builds the new one.
  std::optional<AlsaTestDevice> alsa;
  alsa.emplace(AlsaDeviceOptions{.fault = AlsaFault::MissingSlave});
  CommandStates app;
  app("set_manual_override", {{"contextType", "coding"}});
  // A start that fails through the override is recorded in audio_error, where the status shows it.
  const std::string failed = app.status()["audio_error"];
  EXPECT_EQ(failed.rfind("Failed to create audio engine: ", 0), 0u) << failed;

  // The toggle both answers with its error and stores the same text, replacing the earlier one
  // with its other prefix. The playing and paused flags stay false, so a failed start does not
  // count as playing.
  const std::string error = app("toggle_playback").error();
  EXPECT_EQ(error.rfind("Failed to start audio: ", 0), 0u) << error;
  json status = app.status();
  EXPECT_EQ(status["audio_error"], error);
  EXPECT_EQ(status["is_playing"], false);
  EXPECT_EQ(status["is_paused"], false);
  EXPECT_EQ(status["transport_state"], "error");

  alsa.emplace(AlsaDeviceOptions{});
  // The same app now succeeds without a new override, so what the toggle needs to build the engine
  // has survived the failures. Success also clears the stored error, which would otherwise keep
  // the state at error.
  EXPECT_EQ(app("toggle_playback").value(), "true");
  status = app.status();
  EXPECT_EQ(status["audio_error"], nullptr);
  EXPECT_EQ(status["transport_state"], "playing");
}

TEST(PingAudioTest, NamesTheDefaultDeviceOrWhyThereIsNone) {
  // The registry stays empty because ping_audio has to work without any managed state.
  StateRegistry none;
  {
    // Each device lives in its own block, so it is gone before the next one is set up.
    AlsaTestDevice alsa{AlsaDeviceOptions{.channels = 1}};
    EXPECT_EQ(call(none, "ping_audio").value(), "\"default at 48000 Hz / 1 ch\"");
  }
  {
    AlsaTestDevice alsa{AlsaDeviceOptions{.fault = AlsaFault::MissingSlave}};
    const std::string error = call(none, "ping_audio").error();
    EXPECT_EQ(error.rfind("Failed to get audio config: ", 0), 0u) << error;
  }
  {
    // With no default device at all the answer is a plain hint to the user, unlike the case above,
    // where a device is named but its configuration cannot be read.
    AlsaTestDevice alsa{AlsaDeviceOptions{.fault = AlsaFault::NoDefault}};
    EXPECT_EQ(call(none, "ping_audio").error(),
              "No output device found. Connect speakers or headphones.");
  }
}

}  // namespace
}  // namespace velmoria::testing
