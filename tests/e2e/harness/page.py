"""The program's window as a person uses it: read through the inspector, driven by X input."""

import json
import subprocess
import time

from .inspector import EvaluationError, Inspector
from .program import WINDOW_TITLE

# Finds the visible elements matching a selector whose normalised text equals (or, when not
# exact, contains) the wanted text, and answers the rectangle (in the view's coordinates) and
# state of the one at `index`.
FIND = """(() => {
  const want = %(text)s, exact = %(exact)s;
  let skip = %(index)d;
  for (const element of document.querySelectorAll(%(selector)s)) {
    const text = (element.innerText || element.textContent || '').replace(/\\s+/g, ' ').trim();
    if (want !== null && (exact ? text !== want : !text.includes(want))) continue;
    const box = element.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) continue;
    if (skip-- > 0) continue;
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return {x: box.left, y: box.top, width: box.width, height: box.height,
            onTop: !!hit && (hit === element || element.contains(hit)),
            disabled: !!element.disabled, checked: !!element.checked,
            value: element.value === undefined ? null : String(element.value),
            viewHeight: window.innerHeight, viewWidth: window.innerWidth};
  }
  return null;
})()"""


class Page:
    def __init__(self, session, program, x11):
        self.session = session
        self.program = program
        self.x11 = x11
        self.inspector = None

    def connect(self, timeout=30.0):
        self.inspector = Inspector(self.program.inspector_port, timeout)

    def close(self):
        if self.inspector:
            self.inspector.close()
            self.inspector = None

    # -- the window ---------------------------------------------------------------------

    def window(self):
        return self.x11.find_window(self.program.pid, WINDOW_TITLE)

    def window_viewable(self):
        window = self.window()
        geometry = self.x11.geometry(window) if window else None
        return bool(geometry and geometry[4])

    def wait_window_viewable(self, viewable, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.window_viewable() == viewable:
                return True
            time.sleep(0.1)
        return False

    def origin(self):
        window = self.window()
        if window is None:
            raise AssertionError("the program has no window titled " + WINDOW_TITLE)
        x, y, _width, _height, _viewable = self.x11.geometry(window)
        return x, y

    # -- reading ------------------------------------------------------------------------

    def evaluate(self, expression):
        return self.inspector.evaluate(expression)

    def text(self):
        try:
            return self.evaluate("document.body ? document.body.innerText : ''") or ""
        except EvaluationError:
            return ""

    def wait_text(self, wanted, timeout=10.0, present=True):
        """Waits until the page's text contains (or no longer contains) `wanted`."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if (wanted in self.text()) == present:
                return True
            time.sleep(0.2)
        return False

    def find(self, selector, text=None, exact=True, index=0):
        return self.evaluate(FIND % {"selector": json.dumps(selector), "text": json.dumps(text),
                                     "exact": "true" if exact else "false", "index": index})

    def wait_find(self, selector, text=None, exact=True, timeout=10.0, index=0):
        deadline = time.monotonic() + timeout
        while True:
            found = self.find(selector, text, exact, index)
            if found or time.monotonic() > deadline:
                return found
            time.sleep(0.2)

    # -- acting -------------------------------------------------------------------------

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.session.base_env(), check=True,
                       timeout=20, capture_output=True)

    def move_to(self, x, y):
        # Not --sync: it waits for a motion that never comes when the pointer is there already.
        left, top = self.origin()
        self.xdotool("mousemove", str(int(left + x)), str(int(top + y)))
        time.sleep(0.05)

    def click_at(self, x, y):
        self.move_to(x, y)
        self.xdotool("click", "1")

    def click(self, selector, text=None, exact=True, fraction=0.5, timeout=10.0, index=0):
        """Clicks the element (at `fraction` of its width), scrolling it into view first."""
        box = self.scroll_to(selector, text, exact, timeout, index)
        deadline = time.monotonic() + timeout
        while not box["onTop"]:
            # Something lies over it (a toast, an overlay): a person waits for it to go.
            if time.monotonic() > deadline:
                raise AssertionError("%s %r stays covered" % (selector, text))
            time.sleep(0.3)
            box = self.find(selector, text, exact, index) or box
        self.click_at(box["x"] + box["width"] * fraction, box["y"] + box["height"] / 2)
        return box

    def scroll_to(self, selector, text=None, exact=True, timeout=10.0, index=0):
        box = self.wait_find(selector, text, exact, timeout, index)
        if box is None:
            raise AssertionError("no element %s with text %r on the page" % (selector, text))
        for _ in range(30):
            if 0 <= box["y"] and box["y"] + box["height"] <= box["viewHeight"]:
                return box
            button = "5" if box["y"] > 0 else "4"
            self.wheel(box["viewWidth"] / 2, box["viewHeight"] / 2, button, 3)
            box = self.find(selector, text, exact, index) or box
        raise AssertionError("could not scroll %s %r into view" % (selector, text))

    def wheel(self, x, y, button="5", clicks=1):
        self.move_to(x, y)
        self.xdotool("click", "--repeat", str(clicks), "--delay", "30", button)
        time.sleep(0.3)

    def key(self, *names):
        self.xdotool("key", "--delay", "60", *names)

    def type_text(self, text):
        self.xdotool("type", "--delay", "40", text)

    def on_top(self, selector, text, exact=False):
        """Whether the element is what a click at its centre would reach (no overlay above)."""
        box = self.find(selector, text, exact)
        return bool(box and box["onTop"])
