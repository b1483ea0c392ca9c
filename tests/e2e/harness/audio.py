"""What the program plays: raw interleaved 32-bit floats, drained from a pipe in real time.

ALSA's null device takes samples as fast as they come, so a plain output file would grow by
hundreds of megabytes a second. The file plugin writes into a pipe instead, and this reader
takes the samples out at the stream's own rate, which paces the program's output thread as a
sound card would. Every byte is kept with the time it arrived, so a check can look at "the
last second" or "everything since that click".
"""

import array
import math
import os
import threading
import time

FLOAT_BYTES = 4


class AudioCapture:
    def __init__(self, pipe_path, rate=48000, channels=2):
        self.rate = rate
        self.channels = channels
        # Opened before the program starts, so that its writer never waits for a reader.
        self._fd = os.open(pipe_path, os.O_RDONLY | os.O_NONBLOCK)
        self._data = bytearray()
        self._arrivals = []  # (monotonic time, byte count so far)
        self._lock = threading.Lock()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._drain, daemon=True)
        self._thread.start()

    def _bytes_per_second(self):
        return self.rate * self.channels * FLOAT_BYTES

    def _drain(self):
        budget, last = 0.0, time.monotonic()
        while not self._stop.is_set():
            time.sleep(0.005)
            now = time.monotonic()
            rate = self._bytes_per_second()
            # A short cap keeps a writer that appears after a quiet spell at real time too.
            budget = min(budget + (now - last) * rate, rate * 0.03)
            last = now
            frame = self.channels * FLOAT_BYTES
            want = int(budget) // frame * frame
            if want <= 0:
                continue
            try:
                chunk = os.read(self._fd, want)
            except BlockingIOError:
                continue
            if not chunk:
                continue  # no writer at the moment
            budget -= len(chunk)
            with self._lock:
                self._data += chunk
                self._arrivals.append((now, len(self._data)))

    def close(self):
        self._stop.set()
        self._thread.join(timeout=2)
        os.close(self._fd)

    def set_format(self, rate, channels):
        self.rate, self.channels = rate, channels

    # -- positions ------------------------------------------------------------------------

    def position(self):
        """Bytes received so far: a mark to compare or to analyse from."""
        with self._lock:
            return len(self._data)

    def wait_for(self, position, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.position() >= position:
                return True
            time.sleep(0.05)
        return False

    def wait_seconds_of_audio(self, seconds, timeout=None):
        """Waits until `seconds` more of audio have arrived; False on timeout."""
        target = self.position() + int(seconds * self._bytes_per_second())
        return self.wait_for(target, timeout if timeout is not None else seconds * 3 + 5)

    def last_arrival(self):
        with self._lock:
            return self._arrivals[-1][0] if self._arrivals else None

    # -- samples --------------------------------------------------------------------------

    def frames(self, start, end):
        """Per-channel sample lists for the bytes [start, end), cut to whole frames."""
        frame = self.channels * FLOAT_BYTES
        start -= start % frame
        end -= end % frame
        with self._lock:
            raw = bytes(self._data[start:end])
        values = array.array("f")
        values.frombytes(raw)
        return [values[channel::self.channels] for channel in range(self.channels)]

    def recent(self, seconds):
        end = self.position()
        return self.frames(max(0, end - int(seconds * self._bytes_per_second())), end)


def tone_amplitude(samples, frequency, rate):
    """Goertzel, scaled so that a sine of amplitude A at `frequency` gives about A."""
    count = len(samples)
    if count == 0:
        return 0.0
    coefficient = 2.0 * math.cos(2.0 * math.pi * frequency / rate)
    previous, before = 0.0, 0.0
    for sample in samples:
        previous, before = sample + coefficient * previous - before, previous
    power = previous * previous + before * before - coefficient * previous * before
    return 2.0 * math.sqrt(max(power, 0.0)) / count


def peak(samples):
    return max((abs(sample) for sample in samples), default=0.0)
