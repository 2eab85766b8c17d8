#!/usr/bin/env python3
"""Draws the engine gallery's own pictures (the demo's pictures serve too).

spin1.png .. spin8.png: 48 x 48 RGBA frames of a spinner (eight dots on a
ring, one lit and a fading tail), animated by an RDG picture in the gallery.
Run from the top folder: python3 tools/engine_gallery/make_gallery_pictures.py
"""
import importlib.util
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

# The PNG writer of the demo's pictures.
_spec = importlib.util.spec_from_file_location("make_pictures", os.path.join(ROOT, "demo", "make_pictures.py"))
pictures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pictures)

SIZE, DOTS, RING, DOT_RADIUS = 48, 8, 16, 4.5
LIT = (255, 140, 0)


def frame(lit):
    def pixel(x, y):
        best = (0, 0, 0, 0)
        for i in range(DOTS):
            angle = 2 * math.pi * i / DOTS - math.pi / 2
            cx = SIZE / 2 + RING * math.cos(angle)
            cy = SIZE / 2 + RING * math.sin(angle)
            coverage = max(0.0, min(1.0, DOT_RADIUS + 0.5 - math.hypot(x + 0.5 - cx, y + 0.5 - cy)))
            if coverage == 0:
                continue
            age = (lit - i) % DOTS  # 0: the lit dot, then its tail
            strength = max(0.25, 1.0 - age * 0.25)
            alpha = 255 * coverage * strength
            if alpha > best[3]:
                best = (*LIT, alpha)
        return best

    return pixel


for n in range(1, DOTS + 1):
    pictures.write_png(os.path.join(HERE, "pictures", "spin%d.png" % n), SIZE, SIZE, frame(n - 1))
