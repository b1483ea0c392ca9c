"""The desktop session the program runs in: X server, session bus, tray host, keyring, sound.

Everything lives below one temporary folder: the HOME (whose .asoundrc turns ALSA's default
device into a file plugin writing into a pipe that `AudioCapture` drains in real time), the
data folder, the runtime folder, and a bin folder that goes first on PATH (its xdg-open records
the addresses the program opens instead of starting a browser).
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from . import tray
from .audio import AudioCapture

HARNESS_ROOT = Path(__file__).resolve().parent.parent
# A bus that starts no desktop service on demand; the native display tests use it too.
PRIVATE_BUS_CONFIG = HARNESS_ROOT.parent / "support" / "private_bus.conf"
SCREEN = "1280x800x24"

XDG_OPEN = """#!/bin/sh
# Records each address the program asks the desktop to open.
printf '%s\\n' "$1" >> "{log}"
"""


class Session:
    def __init__(self):
        self.root = Path(tempfile.mkdtemp(prefix="velmoria-e2e-"))
        self.home = self.root / "home"
        self.data_home = self.root / "data"
        self.runtime = self.root / "runtime"
        self.bin = self.root / "bin"
        self.opened_log = self.root / "opened.txt"
        self.audio_pipe = self.root / "audio.pipe"
        self.processes = []
        self.display = None
        self.bus_address = None
        self.bus = None
        self.audio = None
        # A zone where it is midday now, so that the time-of-day rule reads "day" whenever
        # the suite runs (POSIX zones count hours west of UTC).
        self.time_zone = "MID%+d" % (time.gmtime().tm_hour - 12)

    # -- set-up -----------------------------------------------------------------------

    def start(self):
        for folder in (self.home, self.data_home, self.runtime, self.bin):
            folder.mkdir(parents=True)
        self.runtime.chmod(0o700)
        (self.home / ".asoundrc").write_text(
            'pcm.!default {\n  type file\n  slave.pcm "null"\n  file "%s"\n  format "raw"\n}\n'
            % self.audio_pipe)
        xdg_open = self.bin / "xdg-open"
        xdg_open.write_text(XDG_OPEN.format(log=self.opened_log))
        xdg_open.chmod(0o755)
        os.mkfifo(self.audio_pipe)
        self.audio = AudioCapture(self.audio_pipe)
        self._start_xvfb()
        self._start_bus()
        self._start_watcher()
        self._start_keyring()

    def base_env(self):
        env = {
            "PATH": "%s:%s" % (self.bin, os.environ.get("PATH", "/usr/bin:/bin")),
            "HOME": str(self.home),
            "USER": os.environ.get("USER", "root"),
            "LANG": "C.UTF-8",
            "TZ": self.time_zone,
            "XDG_DATA_HOME": str(self.data_home),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "XDG_RUNTIME_DIR": str(self.runtime),
            "XDG_CURRENT_DESKTOP": "e2e",
        }
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        if self.display:
            env["DISPLAY"] = self.display
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        return env

    def _spawn(self, argv, **kwargs):
        process = subprocess.Popen(argv, env=kwargs.pop("env", self.base_env()),
                                   start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN,
                     "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not report a display")
        self.display = ":" + number

    def _start_bus(self):
        process = self._spawn(["dbus-daemon", "--config-file=" + str(PRIVATE_BUS_CONFIG),
                               "--print-address=1", "--nofork"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.bus_address = process.stdout.readline().strip()
        if not self.bus_address:
            raise RuntimeError("dbus-daemon did not report an address")
        self.bus = tray.connect(self.bus_address)

    def _start_watcher(self):
        env = self.base_env()
        env["PYTHONPATH"] = str(HARNESS_ROOT)
        process = self._spawn([sys.executable, "-m", "harness.watcher"], env=env,
                              stdout=subprocess.PIPE, text=True)
        if process.stdout.readline().strip() != "ready":
            raise RuntimeError("the status-notifier watcher did not start")

    def _start_keyring(self):
        process = self._spawn(["gnome-keyring-daemon", "--foreground", "--unlock",
                               "--components=secrets"], stdin=subprocess.PIPE,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # An empty password creates (or unlocks) the login keyring.
        process.stdin.write(b"\n")
        process.stdin.close()
        login = self.data_home / "keyrings" / "login.keyring"
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if login.exists() and tray.name_has_owner(self.bus, "org.freedesktop.secrets"):
                return
            time.sleep(0.2)
        raise RuntimeError("gnome-keyring did not come up")

    # -- helpers ------------------------------------------------------------------------

    def run_tool(self, argv):
        return subprocess.run(argv, env=self.base_env(), text=True, capture_output=True,
                              timeout=20)

    def secret(self, name):
        """The keyring's secret stored under the attribute name=`name`, or None."""
        result = self.run_tool(["secret-tool", "lookup", "name", name])
        return result.stdout if result.returncode == 0 and result.stdout else None

    def opened_addresses(self):
        if not self.opened_log.exists():
            return []
        return self.opened_log.read_text().splitlines()

    def screenshot(self, path):
        path.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["import", "-window", "root", str(path)], env=self.base_env(),
                       check=True, timeout=30, capture_output=True)

    # -- tear-down ------------------------------------------------------------------------

    def stop(self, keep=False):
        if self.audio:
            self.audio.close()
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for process in reversed(self.processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        if not keep:
            shutil.rmtree(self.root, ignore_errors=True)
