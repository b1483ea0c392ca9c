"""Velmoria tried as a new user would: the real program under Xvfb, three runs on one desktop.

Run 1 (fresh data): the tray shows the window, the safety gate, the tour, detection of a code
editor and of a meeting, the tray's overrides, pause, volume, the tray's stop, settings, a
mapping, a killed web process, closing to the tray and quitting while the beat plays, after which
velmoria.db alone holds every save. Run 2: what was saved is still there, the browser sign-in,
and closing ends the program once the preference says so. Run 3: the account is restored from
the keyring, a burst of saves reaches velmoria.db alone once the writes go quiet, and a setting
outlives SIGKILL.

Prints one PASS or FAIL line per step and ends with "N passed, N failed".
"""

import argparse
import http.client
import json
import math
import os
import re
import shutil
import sys
import time
import traceback
import urllib.parse
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness.audio import peak, tone_amplitude  # noqa: E402
from harness.page import Page  # noqa: E402
from harness.program import Program  # noqa: E402
from harness.session import Session  # noqa: E402
from harness.tokens import account_token  # noqa: E402
from harness.tray import wait_for_menu  # noqa: E402
from harness.x11 import X11  # noqa: E402

REPO = Path(__file__).resolve().parents[2]
# The page and the program carry the version of ui/package.json (a CTest test keeps CMake's equal).
VERSION = json.loads((REPO / "ui" / "package.json").read_text(encoding="utf-8"))["version"]
DEFAULT_VOLUME = 0.025
CODE_TITLE = "main.cpp - velmoria - Visual Studio Code"
MEETING_TITLE = "Zoom Meeting"
ACCOUNT_NAME = "Ada Lovelace"
ACCOUNT_EMAIL = "ada@example.com"
TOKEN_NAME = "velmoria_desktop_token"

TOP_MENU = ["Velmoria — Waiting...", "▶ Play/Pause", "Override Context",
            "⚠️ I feel unwell — Stop now", "⚙ Settings...", "Quit Velmoria"]
OVERRIDE_MENU = ["🧠 Focus (Beta 15 Hz)", "🌊 Relax (Alpha 10 Hz)", "🎨 Creative (Theta 6 Hz)",
                 "🌙 Sleep (Delta 2 Hz)", "🔇 Meeting-safe (Pause)", "⏹ Turn Off"]

class Failure(AssertionError):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(predicate, timeout, interval=0.2):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(interval)


class Steps:
    def __init__(self):
        self.passed = 0
        self.failed = 0
        self.on_failure = None

    def run(self, name, action):
        started = time.monotonic()
        try:
            action()
        except Exception as error:  # every fault of a step is reported, none ends the suite
            elapsed = time.monotonic() - started
            detail = str(error) or error.__class__.__name__
            if not isinstance(error, Failure):
                detail += "\n" + traceback.format_exc(limit=4)
            self.failed += 1
            print("FAIL %s (%.1fs): %s" % (name, elapsed, detail), flush=True)
            if self.on_failure:
                self.on_failure(name)
            return False
        self.passed += 1
        print("PASS %s (%.1fs)" % (name, time.monotonic() - started), flush=True)
        return True


class Desktop:
    """The session, the helper windows and the program now running in it."""

    def __init__(self, executable, artifacts):
        self.executable = executable
        self.artifacts = artifacts
        self.shots = artifacts / "screenshots"
        self.session = Session()
        try:
            self.session.start()
            self.x11 = X11(self.session.display)
        except Exception:
            self.session.stop()
            raise
        self.shot_count = 0
        self.windows = {}
        self.program = None
        self.page = None
        self.menu = None
        self.audio = self.session.audio

    def fake_application(self, name, title):
        """A window titled `title` whose process is named `name`, as a real application's."""
        binary = self.session.root / "apps" / name
        binary.parent.mkdir(exist_ok=True)
        shutil.copy("/bin/sleep", binary)
        process = self.session._spawn([str(binary), "3600"])
        window = self.x11.create_window()
        self.x11.set_title(window, title)
        self.x11.set_pid(window, process.pid)
        self.windows[name] = window

    def bring_to_front(self, name):
        self.x11.set_active_window(self.windows[name])

    def shot(self, name):
        time.sleep(0.6)  # the web view paints a little after its document changes
        self.shot_count += 1
        path = self.shots / ("%02d-%s.png" % (self.shot_count, name))
        try:
            self.session.screenshot(path)
        except Exception as error:
            print("  (screenshot %s failed: %s)" % (path.name, error), flush=True)

    def start_program(self, name):
        self.program = Program(self.session, self.executable, self.artifacts, name)
        self.page = Page(self.session, self.program, self.x11)
        self.menu = None

    def end_program(self):
        if self.page:
            self.save_console()
            self.page.close()
        if self.program:
            self.program.kill()

    def save_console(self):
        if self.page and self.page.inspector:
            try:
                self.page.evaluate("0")  # collects the messages written since the last call
            except Exception:
                pass
            path = self.artifacts / ("%s.console.log" % self.program.stdout_path.name.split(".")[0])
            path.write_text("\n".join(self.page.inspector.console) + "\n")

    def stop(self, keep=False):
        self.end_program()
        self.x11.close()
        self.session.stop(keep)


# -- small checks shared by the runs ------------------------------------------------------

def audio_format(desktop):
    """Reads the stream's rate and channel count from the diagnostic log once it is there."""
    match = wait_until(lambda: re.search(r"stream config: (\d+) Hz, (\d+) channels",
                                         desktop.program.diag_text()), 10)
    expect(match, "the diagnostic log names no stream config")
    desktop.audio.set_format(int(match.group(1)), int(match.group(2)))


def beat(desktop, seconds=1.0):
    """(left channel, right channel) of the last `seconds` of audio."""
    channels = desktop.audio.recent(seconds)
    expect(len(channels) >= 2 and len(channels[0]) > 0, "no stereo audio arrived")
    return channels[0], channels[1]


def expect_tones(desktop, left_hz, right_hz, level, tolerance=0.3):
    expect(desktop.audio.wait_seconds_of_audio(1.2), "the audio stream stopped")
    left, right = beat(desktop, 1.0)
    rate = desktop.audio.rate
    found = (tone_amplitude(left, left_hz, rate), tone_amplitude(right, right_hz, rate))
    crossed = (tone_amplitude(left, right_hz, rate), tone_amplitude(right, left_hz, rate))
    summary = "left %.4f at %.1f Hz, right %.4f at %.1f Hz (crossed %.4f/%.4f), wanted %.4f" % (
        found[0], left_hz, found[1], right_hz, crossed[0], crossed[1], level)
    for amplitude in found:
        expect(abs(amplitude - level) <= level * tolerance, "tones off: " + summary)
    if left_hz != right_hz:
        for amplitude in crossed:
            expect(amplitude < level * 0.1, "tones in the wrong ear: " + summary)
    return summary


def level_now(desktop, seconds=0.3):
    left, right = beat(desktop, seconds)
    return max(peak(left), peak(right))


def play_button_text(page):
    return page.evaluate("(() => { const b = document.querySelector('header button');"
                         " return b ? b.innerText.trim() : null; })()")


def status_line_count(program, since):
    return len(program.output_lines(r"\[velmoria:audio\] detect_context called", since))


def switch_state(page, label):
    return page.evaluate(
        "(() => { for (const l of document.querySelectorAll('label')) {"
        " if (l.innerText.includes(%s)) { const s = l.querySelector('[role=switch]');"
        " return s ? s.getAttribute('aria-checked') : null; } } return null; })()"
        % json.dumps(label))


def show_with_tray(desktop):
    desktop.menu.click("▶ Play/Pause")
    expect(desktop.page.wait_window_viewable(True, 10), "the window did not appear")
    if desktop.page.inspector is None:
        desktop.page.connect(timeout=30)


def start_and_find_tray(desktop, name):
    desktop.start_program(name)
    program = desktop.program
    desktop.menu = wait_for_menu(desktop.session.bus, program.pid, timeout=30)
    expect(program.wait_for_output(r"started successfully", 15), "start-up did not finish")


def pass_gate(desktop):
    page = desktop.page
    expect(page.wait_text("I Agree — Continue", 15), "the safety gate did not show")
    page.click("input[type=checkbox]", index=0)
    page.click("input[type=checkbox]", index=1)
    scroll_gate_to_end(page)
    agree = page.wait_find("button", "I Agree — Continue")
    expect(agree and not agree["disabled"], "I Agree stays disabled after reading and ticking")
    page.click("button", "I Agree — Continue")
    expect(page.wait_text("I Agree — Continue", 10, present=False), "the gate stayed")


def scroll_gate_to_end(page):
    area = page.wait_find("div.overflow-y-auto", None)
    expect(area, "the safety text has no scroll area")
    for _ in range(8):
        if "Scroll to bottom first" not in page.text():
            return
        page.wheel(area["x"] + area["width"] / 2, area["y"] + area["height"] / 2, "5", 10)
    expect("Scroll to bottom first" not in page.text(), "scrolling did not reach the end")


def open_view(desktop, link, heading):
    page = desktop.page
    page.click("footer a", link)
    expect(page.wait_find("h1, h2", heading, timeout=10), "the %s view did not open" % link)


def back_to_dashboard(desktop):
    page = desktop.page
    page.click("header button", None)
    expect(page.wait_find("footer a", "Settings", timeout=10), "back did not reach the dashboard")


def set_slider(page, label, fraction):
    """Clicks a range input at `fraction` of its width; answers the value it then shows."""
    selector = 'input[type=range][aria-label="%s"]' % label
    before = page.wait_find(selector)
    expect(before, "no slider %r" % label)
    page.click(selector, fraction=fraction)
    changed = wait_until(lambda: (page.find(selector) or {}).get("value") != before["value"], 5)
    expect(changed, "the %s slider did not move (value %s)" % (label, before["value"]))
    time.sleep(0.5)
    return float(page.find(selector)["value"])


# -- run 1: a new user ----------------------------------------------------------------------

class CurrentPage:
    """The page of whichever run of the program is current."""

    def __init__(self, desktop):
        self._desktop = desktop

    def __getattr__(self, name):
        return getattr(self._desktop.page, name)


def run_first(desktop, steps):
    page = CurrentPage(desktop)
    state = {}

    def starts_in_tray():
        start_and_find_tray(desktop, "run1")
        labels = [label for _id, label, kind, depth in desktop.menu.entries()
                  if kind != "separator" and depth == 0]
        expect(labels == TOP_MENU, "tray menu reads %r" % labels)
        sub = [label for _id, label, _kind, depth in desktop.menu.entries() if depth == 1]
        expect(sub == OVERRIDE_MENU, "override submenu reads %r" % sub)
        expect(not desktop.page.window_viewable(), "the window is shown at start")
        diag = desktop.program.diag_text()
        expect(diag.startswith("=== Velmoria v%s started at " % VERSION),
               "diagnostic log begins %r" % diag[:60])
        expect((desktop.program.data_dir / "velmoria.db").exists(), "no database file")
        log = desktop.program.log_file_text()
        expect(re.search(r"^\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[velmoria_lib\]\[INFO\] "
                         r"\[velmoria:startup\] config: \d+ Hz, \d+ channels, F32$", log, re.M),
               "the log file lacks the start-up config line in the log format")
        expect("Velmoria v%s started successfully — auth: loopback server" % VERSION in log,
               "the log file lacks the start-up success line")
        desktop.shot("started-hidden")

    if not steps.run("starts hidden, with its menu in the tray", starts_in_tray):
        return

    def tray_shows_window():
        show_with_tray(desktop)
        time.sleep(1.0)
        desktop.shot("window-shown")

    if not steps.run("the tray's Play/Pause item shows the window", tray_shows_window):
        return

    def gate_then_tour():
        expect(page.wait_text("Safety Update", 15), "no safety gate titled Safety Update")
        expect(not page.on_top("h1, h2, h3", "Your Brain, Your Context"),
               "the tour shows above the gate")
        page.click("input[type=checkbox]", index=0)
        page.click("input[type=checkbox]", index=1)
        agree = page.find("button", "I Agree — Continue")
        expect(agree and agree["disabled"], "I Agree is enabled before the text was read")
        desktop.shot("safety-gate")
        scroll_gate_to_end(page)
        agree = page.find("button", "I Agree — Continue")
        expect(agree and not agree["disabled"], "I Agree stays disabled after reading")
        page.click("button", "I Agree — Continue")
        expect(page.wait_text("Your Brain, Your Context", 10), "the tour did not follow the gate")
        desktop.shot("tour-1")
        page.click("button", "Next")
        expect(page.wait_text("Always in Control", 5), "Next did not reach slide 2")
        page.click("button", "Next")
        expect(page.wait_text("Safety by Design", 5), "Next did not reach slide 3")
        desktop.shot("tour-3")
        page.click("button", "Get Started")
        expect(page.wait_find("footer a", "Settings", timeout=10), "no dashboard after the tour")
        expect(wait_until(lambda: desktop.program.pref("onboarding_completed") == "true", 5),
               "onboarding_completed is %r" % desktop.program.pref("onboarding_completed"))
        state["dashboard_at"] = time.monotonic()
        desktop.shot("dashboard-first")

    if not steps.run("safety gate, then the tour, then the dashboard", gate_then_tour):
        return

    def coding_window():
        expect(page.wait_text("Ambient", 8), "nothing in front should read Ambient")
        desktop.bring_to_front("code")
        expect(page.wait_text("⚡ 15 Hz Beta", 8), "the dashboard never showed ⚡ 15 Hz Beta")
        text = page.text()
        expect("Coding" in text and CODE_TITLE in text, "dashboard lacks Coding / the title")
        for figure in ("193 Hz", "200 Hz", "208 Hz"):
            expect(figure in text, "beat details lack " + figure)
        audio_format(desktop)
        time.sleep(1.0)
        state["coding_tones"] = expect_tones(desktop, 192.5, 207.5, DEFAULT_VOLUME)
        desktop.shot("coding")

    steps.run("a code editor in front plays Beta 15 Hz at 192.5/207.5 Hz", coding_window)

    def detections_every_three_seconds():
        since = state.get("dashboard_at", 0.0)
        wait_until(lambda: time.monotonic() - since > 13, 15)
        calls = [t for t, _line in desktop.program.output_lines(
            r"\[velmoria:audio\] detect_context called", since)]
        expect(len(calls) >= 4, "only %d detect_context calls in %.0f s"
               % (len(calls), time.monotonic() - since))
        gaps = [b - a for a, b in zip(calls, calls[1:])]
        expect(all(2.5 <= gap <= 3.5 for gap in gaps), "gaps between calls: %s"
               % ", ".join("%.2f" % gap for gap in gaps))
        expect("detect_context called" in desktop.program.log_file_text(),
               "the log file lacks the detect_context lines")

    steps.run("the log facility shows detect_context every 3 s", detections_every_three_seconds)

    def meeting_fades_out():
        before = level_now(desktop)
        desktop.bring_to_front("zoom")
        expect(page.wait_text("Paused for Audio", 8), "the dashboard never showed Paused for Audio")
        switched = time.monotonic()
        desktop.audio.wait_seconds_of_audio(1.0)
        early = level_now(desktop)
        wait_until(lambda: time.monotonic() - switched > 6, 7)
        late = level_now(desktop)
        desktop.shot("meeting")
        expect(early > before * 0.25, "cut off rather than faded: %.4f -> %.4f" % (before, early))
        expect(late < before * 0.3, "not faded out: %.4f -> %.4f -> %.4f" % (before, early, late))
        expect(late < early, "level rose while fading: %.4f -> %.4f" % (early, late))

    steps.run("a meeting window fades the beat out", meeting_fades_out)

    def tray_overrides():
        desktop.bring_to_front("code")
        desktop.menu.click("🌙 Sleep (Delta 2 Hz)")
        expect(page.wait_text("🌙 2 Hz Delta", 6), "Sleep override did not show 🌙 2 Hz Delta")
        expect(page.wait_text("Sleep Prep", 2), "Sleep override did not show Sleep Prep")
        time.sleep(5.0)  # back from the meeting's silence
        expect_tones(desktop, 199.0, 201.0, DEFAULT_VOLUME, tolerance=0.35)
        desktop.shot("override-sleep")
        desktop.menu.click("🎨 Creative (Theta 6 Hz)")
        expect(page.wait_text("🧘 6 Hz Theta", 6), "Creative override did not show 🧘 6 Hz Theta")
        time.sleep(0.6)
        expect_tones(desktop, 197.0, 203.0, DEFAULT_VOLUME, tolerance=0.35)
        desktop.menu.click("🔇 Meeting-safe (Pause)")
        expect(page.wait_text("Paused for Audio", 6), "Meeting-safe did not pause")
        desktop.menu.click("🧠 Focus (Beta 15 Hz)")
        expect(page.wait_text("⚡ 15 Hz Beta", 6), "Focus did not show ⚡ 15 Hz Beta")
        mode = page.evaluate("document.querySelector('select[aria-label=Mode]').value")
        expect(mode == "coding", "the mode selector shows %r after Focus" % mode)
        desktop.menu.click("⏹ Turn Off")
        expect(wait_until(lambda: page.evaluate(
            "document.querySelector('select[aria-label=Mode]').value") == "auto", 6),
            "Turn Off did not return the selector to Auto-Detect")
        expect(page.wait_text(CODE_TITLE, 8), "automatic detection did not come back")

    steps.run("the tray's override items switch the beat", tray_overrides)

    def relax_override():
        desktop.menu.click("🌊 Relax (Alpha 10 Hz)")
        expect(page.wait_text("Relaxing", 6), "Relax override did not show Relaxing")
        text = page.text()
        desktop.shot("override-relax")
        desktop.menu.click("⏹ Turn Off")
        expect(page.wait_text(CODE_TITLE, 8), "automatic detection did not come back")
        expect("🧘 6 Hz Theta" in text, "Relaxing shows no 🧘 6 Hz Theta chip")

    steps.run("the tray's Relax item plays Relaxation's Theta 6 Hz", relax_override)

    def pause_holds():
        time.sleep(4.0)  # let the volume settle after the overrides
        expect(play_button_text(page) == "Pause", "the button reads %r" % play_button_text(page))
        playing = level_now(desktop)
        expect(playing > DEFAULT_VOLUME * 0.6, "no beat to pause: %.4f" % playing)
        page.click("header button", "Pause")
        expect(wait_until(lambda: play_button_text(page) == "Play", 5), "Pause did not take")
        paused_at = time.monotonic()
        wait_until(lambda: time.monotonic() - paused_at > 6, 7)
        mid = level_now(desktop)
        calls_before = status_line_count(desktop.program, paused_at + 6)
        time.sleep(7.0)
        late = level_now(desktop)
        calls = status_line_count(desktop.program, paused_at + 6) - calls_before
        desktop.shot("paused")
        expect(mid < playing * 0.3, "not paused after 6 s: %.4f -> %.4f" % (playing, mid))
        expect(late <= max(mid, playing * 0.05),
               "the beat came back during %d detections: %.4f -> %.4f" % (calls, mid, late))
        expect(calls >= 2, "only %d detections while paused" % calls)
        expect(play_button_text(page) == "Play", "a detection undid the pause")
        page.click("header button", "Play")
        expect(wait_until(lambda: play_button_text(page) == "Pause", 5), "Play did not take")
        time.sleep(6.0)
        resumed = level_now(desktop)
        expect(resumed > playing * 0.6, "not resumed: %.4f (was %.4f)" % (resumed, playing))

    steps.run("Play/Pause pauses, the pause survives detections, Play resumes", pause_holds)

    def volume_slider():
        value = set_slider(page, "Volume", 0.45)
        expect(0.08 <= value <= 0.15, "the slider gave %s" % value)
        shown = "%d%%" % round(value / 0.25 * 100)
        expect(page.wait_text(shown, 5), "the dashboard does not show " + shown)
        time.sleep(7.0)
        state["volume"] = value
        state["volume_tones"] = expect_tones(desktop, 192.5, 207.5, value, tolerance=0.2)
        desktop.shot("volume")

    steps.run("the volume slider changes the level in the audio", volume_slider)

    def tray_stop():
        level = state.get("volume", DEFAULT_VOLUME)
        expect(level_now(desktop) > level * 0.6, "no beat before the stop")
        desktop.menu.click("⚠️ I feel unwell — Stop now")
        stopped = time.monotonic()
        time.sleep(0.8)
        end = desktop.audio.position()
        last = desktop.audio.last_arrival()
        expect(last is not None and last - stopped < 0.6,
               "audio still arrived %.2f s after the stop" % ((last or 0) - stopped))
        tail = desktop.audio.frames(max(0, end - 8 * 2400), end)
        expect(max(peak(tail[0]), peak(tail[1])) > level * 0.5,
               "the beat faded before it stopped rather than stopping at once")
        calls_before = status_line_count(desktop.program, 0)
        time.sleep(7.0)
        calls = status_line_count(desktop.program, 0) - calls_before
        expect(calls >= 2, "only %d detections after the stop" % calls)
        expect(desktop.audio.position() == end, "the beat came back on its own")
        expect(play_button_text(page) == "Play", "the button reads %r after the stop"
               % play_button_text(page))
        rows = desktop.program.query(
            "SELECT app_name FROM usage_logs WHERE context_type = 'DiscomfortStop'")
        expect(rows == [("Safety",)], "discomfort usage rows: %r" % rows)
        desktop.shot("stopped")

    steps.run("the tray's stop item silences at once and stays silent", tray_stop)

    def play_after_stop():
        page.click("header button", "Play")
        expect(desktop.audio.wait_seconds_of_audio(1.5, timeout=6), "Play started no audio")
        expect_tones(desktop, 192.5, 207.5, state.get("volume", DEFAULT_VOLUME), tolerance=0.25)

    steps.run("Play after the stop starts the beat again", play_after_stop)

    def settings_saved():
        open_view(desktop, "Settings", "Settings")
        carrier = set_slider(page, "Carrier Frequency", 0.8)
        expect(wait_until(lambda: desktop.program.pref("carrier_frequency") == "%g" % carrier, 5),
               "carrier stored as %r, slider shows %g"
               % (desktop.program.pref("carrier_frequency"), carrier))
        state["carrier"] = carrier
        page.click("label", "Usage Telemetry", exact=False)
        expect(wait_until(lambda: desktop.program.pref("telemetry_opt_in") == "true", 5),
               "telemetry_opt_in stored as %r" % desktop.program.pref("telemetry_opt_in"))
        expect(switch_state(page, "Usage Telemetry") == "true", "the switch did not turn on")
        desktop.shot("settings")
        time.sleep(1.0)
        expect_tones(desktop, carrier - 7.5, carrier + 7.5, state.get("volume", DEFAULT_VOLUME),
                     tolerance=0.25)
        back_to_dashboard(desktop)

    steps.run("settings are saved as they change, the carrier follows", settings_saved)

    def mapping_added():
        open_view(desktop, "Mappings", "Context Mappings")
        expect(page.wait_text("No custom mappings yet", 5), "a fresh list is not empty")
        page.click("button", "Add")
        page.click('input[aria-label="Pattern"]')
        page.type_text("  Code  ")
        page.key("Tab", "Home")  # context: the first entry, Coding
        page.key("Tab", "Down")  # beat type: Alpha -> Beta
        page.key("Tab", "ctrl+a")
        page.type_text("15")
        values = page.evaluate(
            "['Context', 'Beat type', 'Beat frequency'].map(l =>"
            " document.querySelector('[aria-label=\"' + l + '\"]').value)")
        expect(values == ["Coding", "Beta", "15"], "the form holds %r" % values)
        desktop.shot("mapping-form")
        page.click("button", "Save Mapping")
        expect(page.wait_text("💻 Coding → ⚡ Beta 15 Hz", 5), "the new mapping is not listed")
        rows = desktop.program.query("SELECT pattern, pattern_type, context_type, beat_type,"
                                     " beat_frequency, enabled FROM context_mappings")
        expect(rows == [("Code", "app", "Coding", "Beta", 15.0, 1)], "stored mappings %r" % rows)
        desktop.shot("mapping-listed")
        back_to_dashboard(desktop)

    steps.run("a mapping added is listed and stored", mapping_added)

    def web_process_killed():
        since = time.monotonic()
        expect(desktop.program.kill_web_processes() > 0, "the program has no web process")
        expect(desktop.program.wait_for_output(
            r"\[shell::window\]\[WARN\] web process of window `main` crashed; loading its start"
            r" page again", 5, since), "no warning about the killed web process")
        desktop.page.close()
        desktop.page.connect(timeout=15)
        expect(page.wait_find("footer a", "Settings", timeout=10), "the dashboard did not return")
        print("  (the dashboard was back %.1f s after the kill)" % (time.monotonic() - since),
              flush=True)
        expect("I Agree — Continue" not in page.text(), "the gate asked again in the same run")
        expect(page.wait_text(CODE_TITLE, 8), "detection does not follow the front window")
        expect(desktop.program.wait_for_output(r"\[velmoria:audio\] detect_context called", 5,
                                               since), "no detect_context call after the kill")
        carrier = state.get("carrier", 200.0)
        expect_tones(desktop, carrier - 7.5, carrier + 7.5, state.get("volume", DEFAULT_VOLUME),
                     tolerance=0.25)
        desktop.shot("after-web-process-killed")

    steps.run("a killed web process: the dashboard comes back, the beat plays on",
              web_process_killed)

    def close_hides():
        since = time.monotonic()
        desktop.x11.request_close(page.window())
        expect(page.wait_window_viewable(False, 5), "closing did not hide the window")
        expect(desktop.program.wait_for_output(r"\[velmoria:audio\] Minimized to tray", 5, since),
               "no 'Minimized to tray' line")
        expect(desktop.program.alive(), "the program ended on close")
        desktop.shot("closed-to-tray")
        desktop.menu.click("⚙ Settings...")
        expect(page.wait_window_viewable(True, 5), "the tray's Settings item did not show it")
        expect(page.wait_find("h1, h2", "Settings", timeout=8), "Settings item did not navigate")
        desktop.shot("settings-from-tray")

    steps.run("closing hides the window; the tray's Settings item brings it back", close_hides)

    def quit_from_tray():
        desktop.save_console()
        expect(desktop.audio.wait_seconds_of_audio(0.5, timeout=3), "no beat plays before the Quit")
        desktop.menu.click("Quit Velmoria")
        status = desktop.program.wait(15)
        expect(status is not None, "the program still runs 15 s after Quit")
        expect(status == 0, "Quit ended with status %r" % status)

    if steps.run("the tray's Quit while the beat plays ends the program with status 0",
                 quit_from_tray):
        steps.run("after the Quit velmoria.db alone holds every save and its log is empty",
                  lambda: expect_file_alone_whole(desktop, state))
    desktop.end_program()


def expect_file_alone_whole(desktop, state):
    program = desktop.program
    size = program.log_file_size()
    expect(size == 0, "velmoria.db-wal holds %r bytes after the end" % size)
    for table in ("user_prefs", "context_mappings", "usage_logs"):
        sql = "SELECT * FROM %s ORDER BY 1" % table
        alone, whole = program.query_file_alone(sql), program.query(sql)
        expect(alone == whole, "%s: the file alone holds %r, with its log %r" % (table, alone, whole))
    prefs = dict(program.query_file_alone("SELECT key, value FROM user_prefs"))
    if "carrier" in state:
        expect(prefs.get("carrier_frequency") == "%g" % state["carrier"],
               "the file alone holds the carrier %r" % prefs.get("carrier_frequency"))
    expect(prefs.get("telemetry_opt_in") == "true",
           "the file alone holds telemetry_opt_in %r" % prefs.get("telemetry_opt_in"))
    mappings = program.query_file_alone("SELECT pattern FROM context_mappings")
    expect(mappings == [("Code",)], "the file alone holds the mappings %r" % mappings)
    stops = program.query_file_alone(
        "SELECT COUNT(*) FROM usage_logs WHERE context_type = 'DiscomfortStop'")
    expect(stops == [(1,)], "the file alone holds %r discomfort rows" % stops)


# -- run 2: what was kept, the sign-in, closing for good -----------------------------------

def run_second(desktop, steps, saved):
    page = CurrentPage(desktop)

    def restart():
        start_and_find_tray(desktop, "run2")
        carrier = saved.get("carrier")
        if carrier is not None:
            expect(desktop.program.output_lines(
                r"\[velmoria:audio\] Startup sync: volume=0\.025 carrier=%s Hz" % re.escape(
                    "%g" % carrier)), "the stored carrier did not reach the audio at start")
        show_with_tray(desktop)
        pass_gate(desktop)
        expect(page.wait_find("footer a", "Settings", timeout=10), "no dashboard after the gate")
        expect("Your Brain, Your Context" not in page.text(), "the tour came back")
        expect(page.wait_text(CODE_TITLE, 8), "detection did not resume after the restart")
        carrier = saved.get("carrier")
        if carrier is not None:
            time.sleep(1.0)
            expect_tones(desktop, carrier - 7.5, carrier + 7.5, DEFAULT_VOLUME)

    if not steps.run("after a restart the gate asks again and the tour stays away", restart):
        return

    def settings_survive():
        open_view(desktop, "Settings", "Settings")
        carrier = saved.get("carrier")
        if carrier is not None:
            shown = page.find('input[type=range][aria-label="Carrier Frequency"]')
            expect(shown and float(shown["value"]) == carrier,
                   "carrier shows %r, saved %g" % (shown and shown["value"], carrier))
        expect(switch_state(page, "Usage Telemetry") == "true", "telemetry is off again")
        desktop.shot("settings-after-restart")
        back_to_dashboard(desktop)

    steps.run("settings saved survive a restart", settings_survive)

    def mapping_survives():
        open_view(desktop, "Mappings", "Context Mappings")
        expect(page.wait_text("💻 Coding → ⚡ Beta 15 Hz", 5), "the mapping is gone")
        desktop.shot("mappings-after-restart")
        back_to_dashboard(desktop)

    steps.run("a mapping added is listed after a restart", mapping_survives)

    def browser_sign_in():
        open_view(desktop, "Account", "Account")
        page.click("button", "Sign in with Browser")
        address = wait_until(lambda: next((a for a in desktop.session.opened_addresses()
                                           if "/auth/desktop?" in a), None), 10)
        expect(address, "no sign-in page opened; opened: %r" % desktop.session.opened_addresses())
        parts = urllib.parse.urlsplit(address)
        query = urllib.parse.parse_qs(parts.query)
        expect(parts.scheme == "https" and parts.path == "/auth/desktop",
               "opened %r" % address)
        state_text, port = query["state"][0], int(query["port"][0])
        expect(re.fullmatch(r"[0-9a-f]{32}", state_text), "state %r" % state_text)
        desktop.shot("sign-in-waiting")
        token = account_token(ACCOUNT_NAME, ACCOUNT_EMAIL)
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        connection.request("GET", "/callback?" + urllib.parse.urlencode(
            {"token": token, "state": state_text}))
        reply = connection.getresponse()
        body = reply.read().decode(errors="replace")
        connection.close()
        expect(reply.status == 200, "callback answered %d %s" % (reply.status, body))
        expect(page.wait_text(ACCOUNT_EMAIL, 8), "the account view does not show the account")
        expect(ACCOUNT_NAME in page.text(), "the account's name is missing")
        desktop.shot("signed-in")
        stored = wait_until(lambda: desktop.session.secret(TOKEN_NAME), 5)
        expect(stored == token, "the keyring holds %r" % (stored and stored[:20]))
        back_to_dashboard(desktop)

    steps.run("browser sign-in over the loopback callback, token in the keyring",
              browser_sign_in)

    def close_ends():
        open_view(desktop, "Settings", "Settings")
        page.click("label", "Minimize to system tray", exact=False)
        expect(wait_until(lambda: desktop.program.pref("minimize_to_tray") == "false", 5),
               "minimize_to_tray stored as %r" % desktop.program.pref("minimize_to_tray"))
        desktop.save_console()
        desktop.x11.request_close(page.window())
        status = desktop.program.wait(15)
        expect(status is not None, "the program still runs 15 s after the close")
        expect(status == 0, "closing ended with status %r" % status)

    steps.run("with minimize to tray off, closing the window ends the program", close_ends)
    desktop.end_program()


# -- run 3: the account is remembered, quiet saves reach the file, a setting outlives SIGKILL;
# -- run 4: the notice declined

def run_third(desktop, steps):
    def account_restored():
        start_and_find_tray(desktop, "run3")
        show_with_tray(desktop)
        pass_gate(desktop)
        open_view(desktop, "Account", "Account")
        expect(desktop.page.wait_text(ACCOUNT_EMAIL, 8), "the stored account is not shown")
        desktop.shot("account-restored")
        back_to_dashboard(desktop)

    if not steps.run("the signed-in account is restored from the keyring", account_restored):
        desktop.end_program()
        return

    burst = {}

    def burst_folded_when_quiet():
        page = desktop.page
        open_view(desktop, "Settings", "Settings")
        try:
            for fraction in (0.2, 0.6, 0.35):
                burst["carrier"] = set_slider(page, "Carrier Frequency", fraction)
            expect(wait_until(lambda: desktop.program.pref("carrier_frequency")
                              == "%g" % burst["carrier"], 5),
                   "carrier stored as %r" % desktop.program.pref("carrier_frequency"))
            time.sleep(2.0)
            expect(carrier_in_file_alone(desktop) == "%g" % burst["carrier"],
                   "two quiet seconds after the saves the file alone holds the carrier %r,"
                   " saved %g" % (carrier_in_file_alone(desktop), burst["carrier"]))
        finally:
            back_to_dashboard(desktop)

    steps.run("two quiet seconds after a burst of saves velmoria.db alone holds them",
              burst_folded_when_quiet)

    def saved_setting_outlives_kill():
        page = desktop.page
        open_view(desktop, "Settings", "Settings")
        expect(switch_state(page, "Usage Telemetry") == "true", "telemetry is not on")
        page.click("label", "Usage Telemetry", exact=False)
        # The switch moves when the save has answered; the program is killed as soon as it shows.
        expect(wait_until(lambda: switch_state(page, "Usage Telemetry") == "false", 5, 0.02),
               "the switch did not turn off")
        desktop.program.kill_at_once()
        expect(not desktop.program.alive(), "the program outlived SIGKILL")
        stored = desktop.program.pref("telemetry_opt_in")
        expect(stored == "false", "telemetry_opt_in reads %r after the kill" % stored)
        if "carrier" in burst:
            expect(carrier_in_file_alone(desktop) == "%g" % burst["carrier"],
                   "after the kill the file alone holds the carrier %r, saved %g"
                   % (carrier_in_file_alone(desktop), burst["carrier"]))

    steps.run("a setting answered as saved is kept when the program is killed at once",
              saved_setting_outlives_kill)
    desktop.end_program()


def carrier_in_file_alone(desktop):
    rows = desktop.program.query_file_alone(
        "SELECT value FROM user_prefs WHERE key = 'carrier_frequency'")
    return rows[0][0] if rows else None


def run_fourth(desktop, steps):
    def disagree_quits():
        start_and_find_tray(desktop, "run4")
        show_with_tray(desktop)
        desktop.page.click("button", "Disagree & Quit")
        status = desktop.program.wait(15)
        expect(status == 0, "Disagree & Quit ended with status %r" % status)
        rows = desktop.program.query(
            "SELECT COUNT(*) FROM usage_logs WHERE context_type = 'DiscomfortStop'")
        expect(rows == [(2,)], "discomfort usage rows after two stops: %r" % rows)

    steps.run("Disagree & Quit records a discomfort stop and ends with status 0", disagree_quits)
    desktop.end_program()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", type=Path,
                        default=Path(os.environ.get("VELMORIA_PROGRAM",
                                                    REPO / "build" / "src" / "velmoria")))
    parser.add_argument("--artifacts", type=Path, default=REPO / "artifacts" / "e2e")
    parser.add_argument("--keep", action="store_true", help="keep the session's folder")
    arguments = parser.parse_args()
    if not os.access(arguments.program, os.X_OK):
        print("FAIL the program %s is not built" % arguments.program)
        print("0 passed, 1 failed")
        return 1
    shutil.rmtree(arguments.artifacts, ignore_errors=True)
    arguments.artifacts.mkdir(parents=True)
    try:
        desktop = Desktop(arguments.program.resolve(), arguments.artifacts)
    except Exception as error:
        print("FAIL the desktop session could not be set up: %s" % error)
        print("0 passed, 1 failed")
        return 1
    steps = Steps()
    steps.on_failure = lambda name: desktop.shot("FAILED-" + re.sub(r"\W+", "-", name)[:40])
    saved = {}
    try:
        print("session: display %s, folder %s" % (desktop.session.display, desktop.session.root),
              flush=True)
        desktop.fake_application("code", CODE_TITLE)
        desktop.fake_application("zoom", MEETING_TITLE)
        run_first(desktop, steps)
        saved["carrier"] = _stored_carrier(desktop)
        run_second(desktop, steps, saved)
        run_third(desktop, steps)
        run_fourth(desktop, steps)
    finally:
        desktop.stop(arguments.keep)
        if arguments.keep:
            print("kept", desktop.session.root)
    print("%d passed, %d failed" % (steps.passed, steps.failed))
    return 0 if steps.failed == 0 else 1


def _stored_carrier(desktop):
    try:
        value = desktop.program.pref("carrier_frequency")
        return float(value) if value is not None and math.isfinite(float(value)) else None
    except Exception:
        return None


if __name__ == "__main__":
    sys.exit(main())
