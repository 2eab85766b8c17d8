#!/usr/bin/env python3
"""Draws the demo skin's pictures (small RGBA PNGs made for this project).

Run from the top folder: python3 demo/make_pictures.py
It rewrites the PNG files under demo/classic and demo/public.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), each 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def rounded_box(width, height, radius, fill, edge=None):
    """Coverage-based rounded rectangle; `fill(x, y)` gives the colour inside."""
    def pixel(x, y):
        cx = min(max(x + 0.5, radius), width - radius)
        cy = min(max(y + 0.5, radius), height - radius)
        d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
        coverage = max(0.0, min(1.0, radius - d + 0.5))
        r, g, b = fill(x, y)
        if edge and d > radius - 1.5:
            r, g, b = mix((r, g, b), edge, min(1.0, d - (radius - 1.5)))
        return (r, g, b, 255 * coverage)
    return pixel


def title_bar(x, y):
    return mix((46, 84, 140), (28, 52, 96), y / 27)


def background(x, y):
    return (236 - (x + y) % 16 // 8 * 4,) * 3


def button(x, y):
    return mix((250, 250, 250), (214, 220, 228), y / 23)


def close_glyph(x, y):
    u, v = x + 0.5 - 8, y + 0.5 - 8
    d = min(abs(u - v), abs(u + v)) / math.sqrt(2)
    inside = abs(u) < 5 and abs(v) < 5
    a = max(0.0, min(1.0, 1.5 - d)) if inside else 0
    return (60, 60, 60, 255 * a)


def logo(x, y):
    u, v = x + 0.5 - 16, y + 0.5 - 16
    r = math.hypot(u, v)
    ring = max(0.0, min(1.0, 14.5 - r))
    hole = max(0.0, min(1.0, r - 6.5))
    colour = mix((255, 128, 0), (220, 60, 20), (v + 16) / 32)
    return colour + (255 * ring * hole,)


def preview(x, y):
    # The classic skin in miniature: a title bar over a light window.
    card = rounded_box(130, 90, 8, lambda px, py: (46, 84, 140) if py < 22 else background(px, py),
                       edge=(20, 30, 50))
    return card(x, y)


def main():
    write_png(os.path.join(HERE, "classic/images/title_bar.png"), 96, 28, rounded_box(96, 28, 4, title_bar))
    write_png(os.path.join(HERE, "classic/images/background.png"), 32, 32, lambda x, y: background(x, y) + (255,))
    write_png(os.path.join(HERE, "classic/images/button.png"), 72, 24,
              rounded_box(72, 24, 5, button, edge=(120, 130, 145)))
    write_png(os.path.join(HERE, "classic/images/logo.png"), 32, 32, logo)
    write_png(os.path.join(HERE, "public/images/close.png"), 16, 16, close_glyph)
    write_png(os.path.join(HERE, "public/preview/preview_classic.png"), 130, 90, preview)


if __name__ == "__main__":
    main()
