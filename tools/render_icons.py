#!/usr/bin/python3
"""Renders icons/icon.svg into the PNG sizes, icon.ico and icon.icns of icons/.

Uses GdkPixbuf's SVG loader (librsvg), which this desktop stack already carries. Run it again
after changing the artwork and commit the results.
"""
import struct
import sys
from pathlib import Path

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

ICONS = Path(__file__).resolve().parent.parent / "icons"
SOURCE = ICONS / "icon.svg"

# Window, bundle and page sizes.
PNG_SIZES = {
    "32x32.png": 32,
    "128x128.png": 128,
    "128x128@2x.png": 256,
    "favicon-16.png": 16,
    "favicon-32.png": 32,
    "favicon-192.png": 192,
    "favicon-512.png": 512,
    "apple-touch-icon.png": 180,
}
ICO_SIZES = [16, 32, 48, 256]
# ICNS element types that hold PNG data, by pixel size.
ICNS_TYPES = {32: b"ic11", 64: b"ic12", 128: b"ic07", 256: b"ic08", 512: b"ic09"}


def png_bytes(size):
    pixbuf = GdkPixbuf.Pixbuf.new_from_file_at_scale(str(SOURCE), size, size, False)
    ok, data = pixbuf.save_to_bufferv("png", [], [])
    if not ok:
        sys.exit(f"cannot render {size}x{size}")
    return bytes(data)


def ico(images):
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, data in images:
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return header + entries + b"".join(data for _, data in images)


def icns(images):
    body = b"".join(kind + struct.pack(">I", 8 + len(data)) + data for kind, data in images)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def main():
    for name, size in PNG_SIZES.items():
        (ICONS / name).write_bytes(png_bytes(size))
    (ICONS / "icon.ico").write_bytes(ico([(s, png_bytes(s)) for s in ICO_SIZES]))
    (ICONS / "icon.icns").write_bytes(icns([(k, png_bytes(s)) for s, k in ICNS_TYPES.items()]))


if __name__ == "__main__":
    main()
