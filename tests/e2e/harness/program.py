"""One run of the real program inside the session, with what it leaves behind."""

import os
import re
import shutil
import signal
import socket
import sqlite3
import subprocess
import tempfile
import threading
import time
from pathlib import Path

APP_IDENTIFIER = "com.orrinvale.velmoria"
WINDOW_TITLE = "Velmoria"
WEB_PROCESS_NAME = "WebKitWebProces"  # the kernel keeps 15 bytes of "WebKitWebProcess"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Program:
    def __init__(self, session, executable, artifacts, name):
        self.session = session
        self.inspector_port = free_port()
        self.data_dir = session.data_home / APP_IDENTIFIER
        self.lines = []  # (monotonic time, standard output line)
        self._lines_lock = threading.Lock()
        artifacts.mkdir(parents=True, exist_ok=True)
        self.stdout_path = artifacts / (name + ".stdout.log")
        self.stderr_path = artifacts / (name + ".stderr.log")
        env = session.base_env()
        env["WEBKIT_INSPECTOR_HTTP_SERVER"] = "127.0.0.1:%d" % self.inspector_port
        self._stderr = open(self.stderr_path, "wb")
        self.process = subprocess.Popen([str(executable)], env=env, stdout=subprocess.PIPE,
                                        stderr=self._stderr, start_new_session=True)
        self.pid = self.process.pid
        self._reader = threading.Thread(target=self._read_stdout, daemon=True)
        self._reader.start()

    def _read_stdout(self):
        with open(self.stdout_path, "wb") as copy:
            for raw in self.process.stdout:
                copy.write(raw)
                copy.flush()
                with self._lines_lock:
                    self.lines.append((time.monotonic(), raw.decode(errors="replace").rstrip("\n")))

    # -- what it says -------------------------------------------------------------------

    def output_lines(self, pattern, since=0.0):
        """(time, line) of standard output lines matching the regular expression."""
        expression = re.compile(pattern)
        with self._lines_lock:
            return [(t, line) for t, line in self.lines if t >= since and expression.search(line)]

    def wait_for_output(self, pattern, timeout, since=0.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.output_lines(pattern, since)
            if found:
                return found[0][1]
            if self.process.poll() is not None:
                break
            time.sleep(0.1)
        return None

    def log_file_text(self):
        path = self.data_dir / "logs" / "Velmoria.log"
        return path.read_text(errors="replace") if path.exists() else ""

    def diag_text(self):
        path = self.data_dir / "velmoria-diag.log"
        return path.read_text(errors="replace") if path.exists() else ""

    # -- its database -------------------------------------------------------------------

    def query(self, sql, parameters=()):
        path = self.data_dir / "velmoria.db"
        connection = sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=5)
        try:
            return connection.execute(sql, parameters).fetchall()
        finally:
            connection.close()

    def pref(self, key):
        rows = self.query("SELECT value FROM user_prefs WHERE key = ?", (key,))
        return rows[0][0] if rows else None

    def query_file_alone(self, sql, parameters=()):
        """What a copy of velmoria.db made without its write-ahead log holds, as a backup has."""
        with tempfile.TemporaryDirectory() as copy_dir:
            copy = Path(copy_dir) / "velmoria.db"
            shutil.copyfile(self.data_dir / "velmoria.db", copy)
            connection = sqlite3.connect(str(copy), timeout=5)
            try:
                return connection.execute(sql, parameters).fetchall()
            finally:
                connection.close()

    def log_file_size(self):
        """The size of velmoria.db-wal, or None when there is none."""
        path = self.data_dir / "velmoria.db-wal"
        return path.stat().st_size if path.exists() else None

    # -- its life -------------------------------------------------------------------------

    def alive(self):
        return self.process.poll() is None

    def wait(self, timeout):
        """The exit status, or None while it still runs after `timeout` seconds."""
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
        self._reader.join(timeout=5)
        return status

    def kill_at_once(self):
        """SIGKILL to the program and its web processes: nothing of theirs runs after it."""
        os.killpg(self.pid, signal.SIGKILL)
        self.wait(10)

    def kill_web_processes(self):
        """Kills (SIGKILL) the live web processes the program started; how many there were."""
        killed = 0
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    text = stat.read()
            except OSError:
                continue  # ended meanwhile
            # pid (comm) state ppid ...: the name may hold blanks and parentheses.
            name = text[text.find("(") + 1:text.rfind(")")]
            state, ppid = text[text.rfind(")") + 2:].split()[:2]
            if int(ppid) == self.pid and name == WEB_PROCESS_NAME and state not in ("Z", "X"):
                os.kill(int(entry), signal.SIGKILL)
                killed += 1
        return killed

    def kill(self):
        if self.alive():
            os.killpg(self.pid, signal.SIGTERM)
            if self.wait(5) is None:
                os.killpg(self.pid, signal.SIGKILL)
                self.wait(5)
        self._stderr.close()
