/*
 * Checks how saved mapping rows change what detection reports and plays, using a real X server, a
 * real process and a file audio device. Rows are saved through save_mapping, detect_context picks
 * a context from the active window, and get_status then shows the resulting beat. Where no row
 * applies, the built-in classification decides. Gamma beats also depend on a separate switch, and
 * some frequencies are refused even with it on.
 */
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/command_call.hpp"
#include "context/platform/active_window.hpp"
#include "support/alsa_test_device.hpp"
#include "support/child_process.hpp"
#include "support/scoped_env.hpp"
#include "support/x11_client.hpp"
#include "support/xvfb.hpp"

namespace velmoria::testing {
namespace {

using nlohmann::json;

struct Row {
  std::string pattern;
  std::string pattern_type;
  std::string context_type;
  std::string beat_type;
  double beat_frequency;
  bool enabled = true;
};

// Carries no id: the storage assigns it, and a caller that needs it reads it back with
// get_mappings.
json mapping_json(const Row& row) {
  return {{"pattern", row.pattern},
          {"pattern_type", row.pattern_type},
          {"context_type", row.context_type},
          {"beat_type", row.beat_type},
          {"beat_frequency", row.beat_frequency},
          {"enabled", row.enabled}};
}

// A focused window owned by a `sleep` child, so the application name is "sleep". Its title,
// "Figma board", is Creative (Theta 6 Hz) by the built-in classification at any hour.
class MappingDetection : public ::testing::Test {
 protected:
  MappingDetection() : display_("DISPLAY", xvfb_.display()), client_(xvfb_.display()) {
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // child is reported without stopping here.
    EXPECT_GT(child_.pid(), 0u);
    const xcb_window_t window = client_.create_window();
    client_.set_net_wm_name(window, "Figma board");
    client_.set_net_wm_pid(window, child_.pid());
    client_.set_active_window(window);
  }

  static void save(CommandStates& app, const Row& row) {
    EXPECT_EQ(app("save_mapping", {{"mapping", mapping_json(row)}}).value(), "null");
  }
  // The detected context, then the beat that get_status reports ("None 0" while paused).
  static std::string detect(CommandStates& app) {
    // Detection has to come first, because the status is read from what that cycle left behind.
    const json detected = json::parse(app("detect_context").value());
    const json status = app.status();
    // The frequency is compared as dumped JSON, so a whole number shows its decimal: 6 reads
    // "6.0".
    return detected["context_type"].get<std::string>() + " " +
           status["beat_type"].get<std::string>() + " " + status["beat_frequency"].dump();
  }

  AlsaTestDevice alsa_{AlsaDeviceOptions{}};
  // The order of these members matters. The server must be up before DISPLAY and the client use
  // its name, and on the way down the client closes and DISPLAY is restored before the server
  // stops.
  Xvfb xvfb_;
  ScopedEnv display_;
  X11Client client_;
  // Has to stay alive during detection, since the window's pid is resolved to a process name.
  Child child_{"sleep", "60"};
};

TEST_F(MappingDetection, TheFirstUsableMatchDecidesContextAndBeat) {
  struct Case {
    std::string name;
    std::vector<Row> rows;
    std::string expected;
  };
  // Order is by pattern type, then by pattern, not by when a row was saved: "board" beats "figma"
  // although it is saved second, yet loses to the app row "sleep". A skipped row does not end the
  // search, so in the disabled case the window row behind it still matches. Context names are
  // case-sensitive, unlike patterns, so "coding" is not a member.
  const std::vector<Case> cases = {
      {"no rows", {}, "Creative Theta 6.0"},
      {"app equals the name ignoring case",
       {{"SLEEP", "app", "Writing", "Alpha", 9.5}},
       "Writing Alpha 9.5"},
      {"app must equal the whole name",
       {{"slee", "app", "Writing", "Alpha", 9.5}},
       "Creative Theta 6.0"},
      {"window is found inside the title ignoring case",
       {{"MA BO", "window", "Gaming", "Delta", 3}},
       "Gaming Delta 3.0"},
      {"of two window rows the first by pattern wins",
       {{"figma", "window", "Coding", "Beta", 20}, {"board", "window", "Relaxation", "Theta", 5}},
       "Relaxation Theta 5.0"},
      {"app rows come before window rows",
       {{"board", "window", "Relaxation", "Theta", 5}, {"sleep", "app", "SleepPrep", "Delta", 1.5}},
       "SleepPrep Delta 1.5"},
      {"a disabled row is passed over",
       {{"sleep", "app", "Writing", "Alpha", 9.5, false},
        {"figma", "window", "Gaming", "Beta", 18}},
       "Gaming Beta 18.0"},
      {"rows naming no member or another pattern type are skipped",
       {{"sleep", "app", "Focus", "Alpha", 9.5},
        {"Sleep", "app", "Writing", "Epsilon", 9.5},
        {"figma", "window", "coding", "Beta", 20},
        {"board", "title", "Writing", "Alpha", 9.5}},
       "Creative Theta 6.0"},
      {"a pause context pauses whatever beat the row names",
       {{"sleep", "app", "Meeting", "Beta", 15}},
       "Meeting None 0.0"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    // Fresh states for each case keep rows from one out of the next; the window and its process
    // are shared.
    CommandStates app;
    for (const Row& row : each.rows) save(app, row);
    EXPECT_EQ(detect(app), each.expected);
  }
}

TEST_F(MappingDetection, APausingMappingFadesTheRunningEngine) {
  CommandStates app;
  EXPECT_EQ(detect(app), "Creative Theta 6.0");
  // There must be an engine before the pausing row is saved, or there would be nothing to fade.
  ASSERT_NE(app.engine(), nullptr);
  save(app, {"sleep", "app", "Music", "Alpha", 10});
  EXPECT_EQ(detect(app), "Music None 0.0");
  // This is the target of the fade, not the current level: pausing lowers the engine to silence
  // instead of dropping it.
  EXPECT_EQ(app.target_volume(), 0.0f);
}

TEST_F(MappingDetection, ChangesApplyAtTheNextDetection) {
  CommandStates app;
  EXPECT_EQ(detect(app), "Creative Theta 6.0");

  save(app, {"figma", "window", "Writing", "Alpha", 9.5});
  EXPECT_EQ(detect(app), "Writing Alpha 9.5");
  EXPECT_EQ(app.engine_params().beat_frequency, 9.5f);

  // Saving the same pattern and type again replaces the row, here only to switch it off.
  save(app, {"figma", "window", "Writing", "Alpha", 9.5, false});
  EXPECT_EQ(detect(app), "Creative Theta 6.0");

  save(app, {"figma", "window", "Gaming", "Beta", 16});
  EXPECT_EQ(detect(app), "Gaming Beta 16.0");
  const json stored = json::parse(app("get_mappings").value());
  // Three saves of one pattern leave one row, which also shows that the disabled version was
  // overwritten.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(app("delete_mapping", {{"id", stored[0]["id"]}}).value(), "null");
  EXPECT_EQ(detect(app), "Creative Theta 6.0");
}

TEST_F(MappingDetection, GammaPlaysOnlyOnceTheGammaSwitchIsOn) {
  CommandStates app;
  save(app, {"sleep", "app", "Coding", "Gamma", 35});
  // Until then the mapped context plays its own beat.
  EXPECT_EQ(detect(app), "Coding Beta 15.0");
  // Enabling is refused until the warning has been confirmed, and confirming alone does not switch
  // Gamma on, so the beat below stays at 15 Hz until both are done.
  EXPECT_TRUE(app("enable_gamma").rejected);
  EXPECT_EQ(detect(app), "Coding Beta 15.0");
  EXPECT_EQ(app("confirm_gamma_warning").value(), "null");
  EXPECT_EQ(detect(app), "Coding Beta 15.0");

  EXPECT_EQ(app("enable_gamma").value(), "null");
  EXPECT_EQ(detect(app), "Coding Gamma 35.0");
  EXPECT_EQ(app.engine_params().beat_type, BeatType::Gamma);
  EXPECT_EQ(app.engine_params().beat_frequency, 35.0f);
}

TEST_F(MappingDetection, GammaByFrequencyWaitsForTheSwitchAndUnsafeFrequenciesNeverPlay) {
  struct Case {
    // A row counts as Gamma by its type or by a frequency of 30 Hz or more. Beta at 29.9 therefore
    // plays at once, Beta at 30 waits for the switch, and Gamma at 12 waits because of its type.
    // Above 40 Hz, at zero and below zero the row's beat is refused even with the switch on. The
    // context of the row applies in every case; only the beat falls back.
    std::string beat_type;
    double frequency;
    std::string before_gamma;
    std::string after_gamma;
  };
  // Writing's own beat is Alpha 10 Hz.
  const std::vector<Case> cases = {
      {"Beta", 29.9, "Writing Beta 29.9", "Writing Beta 29.9"},
      {"Beta", 30, "Writing Alpha 10.0", "Writing Beta 30.0"},
      {"Beta", 40, "Writing Alpha 10.0", "Writing Beta 40.0"},
      {"Gamma", 30, "Writing Alpha 10.0", "Writing Gamma 30.0"},
      {"Gamma", 12, "Writing Alpha 10.0", "Writing Gamma 12.0"},
      {"Gamma", 40.5, "Writing Alpha 10.0", "Writing Alpha 10.0"},
      {"Beta", 100, "Writing Alpha 10.0", "Writing Alpha 10.0"},
      {"Beta", 1e6, "Writing Alpha 10.0", "Writing Alpha 10.0"},
      {"Beta", 1e39, "Writing Alpha 10.0", "Writing Alpha 10.0"},
      {"Delta", 0, "Writing Alpha 10.0", "Writing Alpha 10.0"},
      {"Delta", -5, "Writing Alpha 10.0", "Writing Alpha 10.0"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.beat_type + " " + std::to_string(each.frequency));
    CommandStates app;
    save(app, {"sleep", "app", "Writing", each.beat_type, each.frequency});
    EXPECT_EQ(detect(app), each.before_gamma);
    EXPECT_EQ(app("confirm_gamma_warning").value(), "null");
    // Confirming the warning must change nothing yet, so the same expectation is used twice.
    EXPECT_EQ(detect(app), each.before_gamma);
    EXPECT_EQ(app("enable_gamma").value(), "null");
    EXPECT_EQ(detect(app), each.after_gamma);
    // The reported frequency must be the one the engine really plays, including after a fallback.
    EXPECT_EQ(app.engine_params().beat_frequency, app.status()["beat_frequency"].get<float>());

    // The row stays as it was saved.
    const json stored = json::parse(app("get_mappings").value());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["beat_type"], each.beat_type);
    // Frequencies are held as float, so the expected value is narrowed before comparing. The
    // largest float is about 3.4e38, so 1e39 is not finite any more, and JSON has no infinity to
    // show for it.
    const auto saved = static_cast<float>(each.frequency);
    if (std::isfinite(saved)) {
      EXPECT_EQ(stored[0]["beat_frequency"].get<float>(), saved);
    } else {
      EXPECT_TRUE(stored[0]["beat_frequency"].is_null());
    }
  }
}

// Without a real name or title the placeholders stand in, and no mapping may take them for one.
TEST_F(MappingDetection, PlaceholdersMatchNoMapping) {
  using Setup = std::function<void(X11Client&)>;
  struct Case {
    std::string name;
    Setup setup;
    std::vector<Row> rows;
    std::string expected;
  };
  // The running test's own executable name, used as a title to make a window look like the
  // program's own.
  const std::string own = *own_exe_stem(std::filesystem::read_symlink("/proc/self/exe").string());
  // Both rows would match the placeholder "Unknown" if it were compared like a real name: one
  // equals it ignoring case, the other lies inside it.
  const Row unknown_app{"unknown", "app", "Writing", "Alpha", 9.5};
  const Row unknown_title{"NKNO", "window", "Gaming", "Beta", 18};
  // A window titled "Figma board" that names no process.
  const Setup without_process = [](X11Client& x) {
    const xcb_window_t window = x.create_window();
    x.set_net_wm_name(window, "Figma board");
    x.set_active_window(window);
  };
  const std::vector<Case> cases = {
      {"no active window",
       [](X11Client& x) { x.clear_active_window(); },
       {unknown_app, unknown_title},
       "Ambient Alpha 10.0"},
      {"the program's own window",
       [&](X11Client& x) {
         const xcb_window_t window = x.create_window();
         x.set_net_wm_name(window, own);
         x.set_active_window(window);
       },
       {unknown_app, unknown_title, {own, "window", "Gaming", "Beta", 18}},
       "Ambient Alpha 10.0"},
      {"a window without a process", without_process, {unknown_app}, "Creative Theta 6.0"},
      {"whose title was read",
       without_process,
       {unknown_app, {"board", "window", "Gaming", "Beta", 18}},
       "Gaming Beta 18.0"},
      {"a title that is not UTF-8",
       [&](X11Client& x) {
         const xcb_window_t window = x.create_window();
         // The byte 0xFF cannot occur in UTF-8, so the title is replaced by its placeholder while
         // the process name stays known.
         x.set_net_wm_name(window, "bad \xFF");
         x.set_net_wm_pid(window, child_.pid());
         x.set_active_window(window);
       },
       {unknown_title},
       "Ambient Alpha 10.0"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    // The display is shared by the cases, so each setup sets or clears the active window itself,
    // and windows left by earlier cases do not count.
    each.setup(client_);
    // At midday the placeholders alone are Ambient.
    CommandStates app(std::make_shared<ContextDetector>(unix_ms_now, [] { return 12; }));
    for (const Row& row : each.rows) save(app, row);
    EXPECT_EQ(detect(app), each.expected);
  }
}

}  // namespace
}  // namespace velmoria::testing
