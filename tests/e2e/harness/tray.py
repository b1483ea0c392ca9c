"""The tray as a desktop's tray host sees it: the registered item and its exported menu."""

import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER = ("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
           "org.kde.StatusNotifierWatcher")
ITEM_INTERFACE = "org.kde.StatusNotifierItem"
MENU_INTERFACE = "com.canonical.dbusmenu"


def _call(bus, name, path, interface, method, parameters, reply_type=None, timeout_ms=5000):
    return bus.call_sync(name, path, interface, method, parameters,
                         GLib.VariantType(reply_type) if reply_type else None,
                         Gio.DBusCallFlags.NONE, timeout_ms, None).unpack()


class TrayMenu:
    def __init__(self, bus, owner, item_path):
        self.bus = bus
        self.owner = owner
        properties = _call(bus, owner, item_path, "org.freedesktop.DBus.Properties", "GetAll",
                           GLib.Variant("(s)", (ITEM_INTERFACE,)), "(a{sv})")[0]
        self.menu_path = properties["Menu"]

    def layout(self):
        """The menu as a tree of {id, label, type, children}."""
        _revision, root = _call(
            self.bus, self.owner, self.menu_path, MENU_INTERFACE, "GetLayout",
            GLib.Variant("(iias)", (0, -1, ["label", "type"])), "(u(ia{sv}av))")

        def node(entry):
            identifier, props, children = entry
            return {"id": identifier, "label": props.get("label", ""),
                    "type": props.get("type", "standard"),
                    "children": [node(child) for child in children]}
        return node(root)

    def entries(self):
        """Every entry below the root, depth first: (id, label, type, depth)."""
        found = []

        def walk(entry, depth):
            for child in entry["children"]:
                found.append((child["id"], child["label"], child["type"], depth))
                walk(child, depth + 1)
        walk(self.layout(), 0)
        return found

    def click(self, label):
        """Activates the entry with this label, as a click in the tray host's menu does."""
        for identifier, text, _type, _depth in self.entries():
            if text == label:
                _call(self.bus, self.owner, self.menu_path, MENU_INTERFACE, "Event",
                      GLib.Variant("(isvu)", (identifier, "clicked", GLib.Variant("s", ""),
                                              int(time.time()))))
                return
        raise AssertionError("no tray menu entry labelled " + repr(label))


def connect(address):
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)


def registered_items(bus):
    value = _call(bus, WATCHER[0], WATCHER[1], "org.freedesktop.DBus.Properties", "Get",
                  GLib.Variant("(ss)", (WATCHER[2], "RegisteredStatusNotifierItems")), "(v)")[0]
    return list(value)


def name_has_owner(bus, name):
    return _call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                 "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)")[0]


def name_pid(bus, name):
    return _call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                 "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)")[0]


def wait_for_menu(bus, pid, timeout=20.0):
    """The menu of the item that the process `pid` registered with the watcher, once it answers:
    the menu is exported a moment after the item registers."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for item in registered_items(bus):
            owner, _, path = item.partition("/")
            try:
                if name_pid(bus, owner) == pid:
                    menu = TrayMenu(bus, owner, "/" + path)
                    menu.layout()
                    return menu
            except GLib.Error:
                continue
        time.sleep(0.2)
    raise AssertionError("no tray item registered by process %d" % pid)
