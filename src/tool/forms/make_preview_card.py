#!/usr/bin/env python3
"""Draws the main window's default preview picture and stores it in its form.

The picture is a 130 x 90 RGBA PNG: a dark blue card with rounded corners, a
gear and the word CUSTOM. The form text keeps it as its image's picture data
(the graphic class name, then the PNG file). Run from the top folder after
changing the drawing:

    python3 src/tool/forms/make_preview_card.py
"""
import importlib.util
import math
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
FORM = os.path.join(HERE, "main_form.txt")

# The PNG writer and rounded box of the demo's pictures.
_spec = importlib.util.spec_from_file_location("make_pictures", os.path.join(ROOT, "demo", "make_pictures.py"))
pictures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pictures)

WIDTH, HEIGHT = 130, 90
CARD = (30, 58, 107)
CARD_EDGE = (16, 40, 74)
INK = (160, 200, 224)

# 5 x 7 capitals, one string of five cells a row.
GLYPHS = {
    "C": [" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "],
    "U": ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "S": [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "M": ["#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"],
}
TEXT, SCALE, TEXT_TOP = "CUSTOM", 2, 64


def text_ink(x, y):
    width = len(TEXT) * 6 * SCALE - SCALE
    left = (WIDTH - width) // 2
    gx, gy = (x - left) // SCALE, (y - TEXT_TOP) // SCALE
    if x < left or gy < 0 or gy >= 7:
        return False
    letter, column = divmod(gx, 6)
    return letter < len(TEXT) and column < 5 and GLYPHS[TEXT[letter]][gy][column] == "#"


def gear_coverage(x, y):
    """Coverage of a gear of eight teeth around (65, 34), with a hole."""
    cx, cy = 65.0, 34.0
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    r = math.hypot(dx, dy)
    angle = math.atan2(dy, dx)
    tooth = 0.5 + 0.5 * math.cos(8 * angle)
    outer = 15.0 + 5.0 * (1.0 if tooth > 0.5 else 0.0)
    edge = max(0.0, min(1.0, outer - r + 0.5))
    hole = max(0.0, min(1.0, r - 6.0 + 0.5))
    return edge * hole


def fill(x, y):
    if text_ink(x, y):
        return INK
    return pictures.mix(CARD, INK, gear_coverage(x, y))


def hex_block(data, indent):
    lines = []
    for i in range(0, len(data), 32):
        lines.append(indent + data[i:i + 32].hex().upper())
    return "\n".join(lines)


def main():
    png_path = os.path.join(HERE, "preview_card.png")
    pictures.write_png(png_path, WIDTH, HEIGHT, pictures.rounded_box(WIDTH, HEIGHT, 10, fill, CARD_EDGE))
    with open(png_path, "rb") as f:
        png = f.read()
    os.remove(png_path)
    data = bytes([len("TPngImage")]) + b"TPngImage" + png
    with open(FORM, encoding="utf-8") as f:
        form = f.read()
    pattern = re.compile(r"(      Picture\.Data = \{\n)(.*?)(\})", re.S)
    form, count = pattern.subn(lambda m: m.group(1) + hex_block(data, "        ") + m.group(3), form, count=1)
    if count != 1:
        raise SystemExit("main_form.txt has no Picture.Data block to fill")
    with open(FORM, "w", encoding="utf-8") as f:
        f.write(form)


if __name__ == "__main__":
    main()
