#!/usr/bin/env python3
"""Draws the window icon (a rounded square with a ring and tail, a stylised Q)
at the seven sizes the host carries, as PNG files, with no imaging library,
and packs the seven into quorval.ico for the executable's icon group."""

import math
import struct
import sys
import zlib
from pathlib import Path

SIZES = (16, 24, 32, 48, 64, 128, 256)
TOP = (0x2F, 0x6B, 0xFF)
BOTTOM = (0x14, 0xB8, 0xA6)


def coverage(x, y):
    """RGBA of one point of the unit square (0..1, y down)."""
    # Rounded square body.
    r = 0.22
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return None
    t = y
    base = tuple(int(TOP[i] * (1 - t) + BOTTOM[i] * t) for i in range(3))
    # The ring and the tail of the Q, in white.
    d = math.hypot(x - 0.5, y - 0.47)
    ring = 0.2 <= d <= 0.3
    tx, ty = x - 0.62, y - 0.62
    along = (tx + ty) / math.sqrt(2)
    across = abs(tx - ty) / math.sqrt(2)
    tail = 0.0 <= along <= 0.2 and across <= 0.045
    if ring or tail:
        return (255, 255, 255, 255)
    return base + (255,)


def render(size, samples=4):
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    c = coverage((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    if c:
                        for i in range(3):
                            acc[i] += c[i] * c[3]
                        acc[3] += c[3]
            n = samples * samples
            alpha = acc[3] / n
            if acc[3]:
                row += bytes(int(acc[i] / acc[3]) for i in range(3))
            else:
                row += b"\0\0\0"
            row.append(int(alpha))
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def icon_file(images):
    """An .ico of (size, PNG bytes) pairs. Windows reads PNG images in icons
    of any size, which keeps the file as small as the PNGs."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    for size, png in images:
        # A width or height of 0 stands for 256.
        edge = size if size < 256 else 0
        entries += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    return header + entries + b"".join(png for _, png in images)


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "assets/icons")
    out.mkdir(parents=True, exist_ok=True)
    images = [(size, render(size)) for size in SIZES]
    for size, png in images:
        (out / f"quorval-{size}.png").write_bytes(png)
    (out / "quorval.ico").write_bytes(icon_file(images))


if __name__ == "__main__":
    main()
