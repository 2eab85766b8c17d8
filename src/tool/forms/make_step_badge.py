#!/usr/bin/env python3
"""Draws the main window's step badge and stores it in its form.

The badge is a 30 x 30 RGBA PNG: a red disc, lighter towards the top, with a
darker rim, on a transparent background. The three step badges of the form
text share it as their ImageNormal picture data (the graphic class name, then
the PNG file). Run from the top folder after changing the drawing:

    python3 src/tool/forms/make_step_badge.py
"""
import importlib.util
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
FORM = os.path.join(HERE, "main_form.txt")

# The preview card's script: its PNG writer (the demo's) and hex block layout.
_spec = importlib.util.spec_from_file_location("make_preview_card", os.path.join(HERE, "make_preview_card.py"))
card = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(card)
pictures = card.pictures

SIZE = 30
TOP, BOTTOM = (236, 64, 56), (196, 32, 32)
RIM = (128, 16, 16)


def fill(x, y):
    return pictures.mix(TOP, BOTTOM, y / (SIZE - 1))


def main():
    png_path = os.path.join(HERE, "step_badge.png")
    pictures.write_png(png_path, SIZE, SIZE, pictures.rounded_box(SIZE, SIZE, SIZE / 2, fill, RIM))
    with open(png_path, "rb") as f:
        png = f.read()
    os.remove(png_path)
    data = bytes([len("TPngImage")]) + b"TPngImage" + png
    with open(FORM, encoding="utf-8") as f:
        form = f.read()
    pattern = re.compile(r"(      ImageNormal\.Data = \{\n)(.*?)(\})", re.S)
    form, count = pattern.subn(lambda m: m.group(1) + card.hex_block(data, "        ") + m.group(3), form)
    if count != 3:
        raise SystemExit("main_form.txt should have three ImageNormal.Data blocks, has %d" % count)
    with open(FORM, "w", encoding="utf-8") as f:
        f.write(form)


if __name__ == "__main__":
    main()
