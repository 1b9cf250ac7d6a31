#!/usr/bin/env python3
"""Writes tile.bmp, the 32-bit Windows bitmap the bitmaps example embeds: a 64 by 64 tile with
a diagonal blue-to-teal gradient, a yellow sun in the middle and a dark frame."""
import struct

W = H = 64
rows = []
for y in range(H):  # top row first; written bottom-up below, as the format wants
    row = b""
    for x in range(W):
        if x < 3 or y < 3 or x >= W - 3 or y >= H - 3:
            r, g, b = 0x1B, 0x26, 0x3B
        elif (x - 32) ** 2 + (y - 32) ** 2 <= 14 ** 2:
            r, g, b = 0xFF, 0xD1, 0x66
        else:
            t = (x + y) / (2 * W)
            r, g, b = int(0x11 + 0x10 * t), int(0x8A * t + 0x40), int(0xB2 - 0x30 * t)
        row += bytes((b, g, r, 0xFF))
    rows.append(row)
pixels = b"".join(reversed(rows))
header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 32, 0, len(pixels), 2835, 2835, 0, 0)
with open("tile.bmp", "wb") as f:
    f.write(header + info + pixels)
