#!/usr/bin/env python3
"""Draws the engine gallery's own pictures (the demo's pictures serve too).

spin1.png .. spin8.png: 48 x 48 RGBA frames of a spinner (eight dots on a
ring, one lit and a fading tail), animated by an RDG picture in the gallery.
btn_normal.png, btn_over.png, btn_down.png, btn_disabled.png, btn_selected.png:
96 x 32 rounded image-button backgrounds, one per state; btn_icon.png: a 16 x 16
arrow; box_unchecked.png, box_checked.png: 13 x 13 check boxes; card.png: a
36 x 36 rounded card with a coloured header band, drawn as a nine-grid with
margins 12 (its corners and band keep their size at any size).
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


BUTTON_W, BUTTON_H = 96, 32
BUTTON_STATES = {
    "normal": ((250, 250, 250), (206, 214, 226), (120, 134, 156)),
    "over": ((236, 246, 255), (170, 206, 244), (60, 120, 200)),
    "down": ((150, 190, 236), (198, 222, 250), (40, 90, 170)),
    "disabled": ((236, 236, 236), (224, 224, 224), (176, 176, 176)),
    "selected": ((255, 236, 190), (246, 196, 90), (184, 124, 20)),
}


def button_face(top, bottom):
    return lambda x, y: pictures.mix(top, bottom, y / (BUTTON_H - 1))


for name, (top, bottom, edge) in BUTTON_STATES.items():
    pictures.write_png(os.path.join(HERE, "pictures", "btn_%s.png" % name), BUTTON_W, BUTTON_H,
                       pictures.rounded_box(BUTTON_W, BUTTON_H, 6, button_face(top, bottom), edge))


def arrow(x, y):
    """A right-pointing green arrow on a clear 16 x 16 square."""
    inside = (3 <= x <= 8 and 6 <= y <= 9) or (8 <= x <= 13 and abs(y + 0.5 - 8) <= 13 - x)
    return (40, 150, 60, 255) if inside else (0, 0, 0, 0)


pictures.write_png(os.path.join(HERE, "pictures", "btn_icon.png"), 16, 16, arrow)


def check_box(checked):
    def pixel(x, y):
        if x in (0, 12) or y in (0, 12):
            return (70, 90, 120, 255)
        tick = checked and 3 <= x <= 9 and (abs(y - (x + 3)) <= 1 if x <= 5 else abs(y - (13 - x)) <= 1)
        return (30, 110, 40, 255) if tick else (255, 255, 255, 255)
    return pixel


pictures.write_png(os.path.join(HERE, "pictures", "box_unchecked.png"), 13, 13, check_box(False))
pictures.write_png(os.path.join(HERE, "pictures", "box_checked.png"), 13, 13, check_box(True))


CARD, CARD_MARGIN = 36, 12


def card_face(x, y):
    """A teal header band over a light body with a soft vertical shade."""
    if y < 9:
        return pictures.mix((70, 170, 170), (30, 120, 130), y / 8)
    return pictures.mix((252, 252, 248), (226, 232, 236), (y - 9) / (CARD - 10))


pictures.write_png(os.path.join(HERE, "pictures", "card.png"), CARD, CARD,
                   pictures.rounded_box(CARD, CARD, 8, card_face, (40, 90, 100)))
