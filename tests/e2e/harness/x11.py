"""A plain X11 client over libX11 (ctypes): the part of a window manager the suite needs.

There is no window manager on the test server, so the suite itself creates the windows of
other applications, names the one in front on the root window, reads where the program's
window is, and sends the close request a window manager would send.
"""

import ctypes
import ctypes.util

_xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")

Window = ctypes.c_ulong
Atom = ctypes.c_ulong

PROP_MODE_REPLACE = 0
CLIENT_MESSAGE = 33
NO_EVENT_MASK = 0
IS_VIEWABLE = 2
XA_WINDOW = 33
XA_CARDINAL = 6
ANY_PROPERTY_TYPE = 0


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", Window),
        ("message_type", Atom),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int),
        ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p), ("root", Window),
        ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
        ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
        ("save_under", ctypes.c_int), ("colormaps", ctypes.c_ulong),
        ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
        ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
        ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
        ("screen", ctypes.c_void_p),
    ]


_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xlib.XDefaultRootWindow.restype = Window
_xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_xlib.XInternAtom.restype = Atom
_xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_xlib.XCreateSimpleWindow.restype = Window
_xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_uint,
                                      ctypes.c_ulong, ctypes.c_ulong]
_xlib.XChangeProperty.argtypes = [ctypes.c_void_p, Window, Atom, Atom, ctypes.c_int,
                                  ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
_xlib.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(XEvent)]
_xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_xlib.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window),
                             ctypes.POINTER(Window), ctypes.POINTER(ctypes.POINTER(Window)),
                             ctypes.POINTER(ctypes.c_uint)]
_xlib.XFree.argtypes = [ctypes.c_void_p]
_xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window,
                                       ctypes.POINTER(XWindowAttributes)]
_xlib.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, Atom,
    ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
_xlib.XTranslateCoordinates.argtypes = [
    ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int,
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(Window)]


class X11:
    """One connection to the test server; every change is synced before a call returns."""

    def __init__(self, display):
        self._display = _xlib.XOpenDisplay(display.encode())
        if not self._display:
            raise RuntimeError("cannot open X display " + display)
        self.root = _xlib.XDefaultRootWindow(self._display)
        self._atoms = {}

    def close(self):
        if self._display:
            _xlib.XCloseDisplay(self._display)
            self._display = None

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = _xlib.XInternAtom(self._display, name.encode(), 0)
        return self._atoms[name]

    def sync(self):
        _xlib.XSync(self._display, 0)

    def create_window(self):
        """A small unmapped top-level window, as another application's would be to us."""
        window = _xlib.XCreateSimpleWindow(self._display, self.root, 0, 0, 64, 48, 0, 0, 0)
        self.sync()
        return window

    def _set_property(self, window, name, type_atom, fmt, data, count):
        _xlib.XChangeProperty(self._display, window, self.atom(name), type_atom, fmt,
                              PROP_MODE_REPLACE, data, count)
        self.sync()

    def set_title(self, window, title):
        raw = title.encode()
        buffer = ctypes.create_string_buffer(raw, len(raw))
        self._set_property(window, "_NET_WM_NAME", self.atom("UTF8_STRING"), 8, buffer, len(raw))

    def set_pid(self, window, pid):
        value = (ctypes.c_long * 1)(pid)
        self._set_property(window, "_NET_WM_PID", XA_CARDINAL, 32, value, 1)

    def set_active_window(self, window):
        value = (ctypes.c_long * 1)(window)
        self._set_property(self.root, "_NET_ACTIVE_WINDOW", XA_WINDOW, 32, value, 1)

    def request_close(self, window):
        """WM_PROTOCOLS / WM_DELETE_WINDOW, as a window manager's close button sends it."""
        event = XEvent()
        event.xclient.type = CLIENT_MESSAGE
        event.xclient.send_event = 1
        event.xclient.window = window
        event.xclient.message_type = self.atom("WM_PROTOCOLS")
        event.xclient.format = 32
        event.xclient.data[0] = self.atom("WM_DELETE_WINDOW")
        event.xclient.data[1] = 0  # CurrentTime
        _xlib.XSendEvent(self._display, window, 0, NO_EVENT_MASK, ctypes.byref(event))
        self.sync()

    def top_level_windows(self):
        root, parent = Window(), Window()
        children = ctypes.POINTER(Window)()
        count = ctypes.c_uint()
        if not _xlib.XQueryTree(self._display, self.root, ctypes.byref(root),
                                ctypes.byref(parent), ctypes.byref(children),
                                ctypes.byref(count)):
            return []
        windows = [children[i] for i in range(count.value)]
        if children:
            _xlib.XFree(children)
        return windows

    def property_bytes(self, window, name):
        actual_type, actual_format = Atom(), ctypes.c_int()
        items, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = _xlib.XGetWindowProperty(
            self._display, window, self.atom(name), 0, 4096, 0, ANY_PROPERTY_TYPE,
            ctypes.byref(actual_type), ctypes.byref(actual_format), ctypes.byref(items),
            ctypes.byref(after), ctypes.byref(data))
        if status != 0 or not data:
            return None, 0
        if actual_format.value == 32:
            # Xlib hands 32-bit items back as longs.
            values = ctypes.cast(data, ctypes.POINTER(ctypes.c_long))
            result = [values[i] & 0xFFFFFFFF for i in range(items.value)]
        else:
            result = ctypes.string_at(data, items.value * actual_format.value // 8)
        _xlib.XFree(data)
        return result, actual_format.value

    def window_pid(self, window):
        values, fmt = self.property_bytes(window, "_NET_WM_PID")
        return values[0] if fmt == 32 and values else None

    def window_title(self, window):
        raw, fmt = self.property_bytes(window, "_NET_WM_NAME")
        return raw.decode(errors="replace") if fmt == 8 and raw is not None else None

    def geometry(self, window):
        """(x, y, width, height, viewable) of a window, x and y relative to the root."""
        attributes = XWindowAttributes()
        if not _xlib.XGetWindowAttributes(self._display, window, ctypes.byref(attributes)):
            return None
        x, y, child = ctypes.c_int(), ctypes.c_int(), Window()
        _xlib.XTranslateCoordinates(self._display, window, self.root, 0, 0, ctypes.byref(x),
                                    ctypes.byref(y), ctypes.byref(child))
        return (x.value, y.value, attributes.width, attributes.height,
                attributes.map_state == IS_VIEWABLE)

    def find_window(self, pid, title):
        """The largest top-level window of `pid` titled `title`, or None."""
        best, best_area = None, -1
        for window in self.top_level_windows():
            if self.window_pid(window) != pid or self.window_title(window) != title:
                continue
            geometry = self.geometry(window)
            if geometry and geometry[2] * geometry[3] > best_area:
                best, best_area = window, geometry[2] * geometry[3]
        return best
