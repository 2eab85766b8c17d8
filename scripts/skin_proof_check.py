#!/usr/bin/env python3
"""Checks a layer the gallery's proof mode saved: 20 pixels of
checked-layer.png (the script's copy of the gallery's layer.png)
against the blend of the plain-colour panels scene.txt lists (source over,
premultiplied, each channel within 1), one pixel of each image button
against the picture it shows over them, and the shape of the layer: the
panels lie on a translucent rounded rectangle (the first line of the
scene), whose corners must be clear and whose rim soft.

    skin_proof_check.py FOLDER PICTURE_FOLDER
"""
import struct
import sys
import zlib

PROBES = 20


def read_png(path):
    """Width, height and rows of (r, g, b, a) of an 8-bit RGBA PNG."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(f'{path}: not a PNG')
    pos, idat, header = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace:
        raise ValueError(f'{path}: not 8-bit RGBA without interlace')
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 255
        rows.append(line)
        previous = line
    return width, height, rows


def read_scene(path):
    shape, solids, pictures, others = None, [], [], []
    with open(path, encoding='utf-8') as f:
        for line in f:
            parts = line.split()
            rect = tuple(int(v) for v in parts[1:5])
            if parts[0] == 'round':
                shape = (rect, int(parts[5]), int(parts[6], 16))
            elif parts[0] == 'solid':
                solids.append((rect, int(parts[5], 16)))
            elif parts[0] == 'picture':
                pictures.append((rect, parts[5]))
                others.append(rect)
            else:
                others.append(rect)
    return shape, solids, pictures, others


def inside(rect, x, y, margin=0):
    return rect[0] - margin <= x < rect[2] + margin and rect[1] - margin <= y < rect[3] + margin


def shape_interior(shape):
    """The two rectangles whose union is the shape away from its soft rim
    and its rounded corners: there it is its plain colour."""
    rect, radius, _ = shape
    inner = radius + 4
    return [(rect[0] + inner, rect[1] + 4, rect[2] - inner, rect[3] - 4),
            (rect[0] + 4, rect[1] + inner, rect[2] - 4, rect[3] - inner)]


def over(colour, out):
    """Premultiplied `out` beneath a colour 0xAABBGGRR."""
    alpha = colour >> 24
    source = [(colour & 255) * alpha / 255, (colour >> 8 & 255) * alpha / 255,
              (colour >> 16 & 255) * alpha / 255, alpha]
    return [s + o * (255 - alpha) / 255 for s, o in zip(source, out)]


def expected(shape, solids, x, y):
    """The premultiplied (r, g, b, a) the shape and the panels under (x, y)
    blend to (None on the shape's rim or corners)."""
    out = [0, 0, 0, 0]
    if inside(shape[0], x, y):
        if not any(inside(r, x, y) for r in shape_interior(shape)):
            return None
        out = over(shape[2], out)
    for rect, colour in solids:
        if inside(rect, x, y):
            out = over(colour, out)
    return [round(v) for v in out]


def premultiplied(rows, x, y):
    r, g, b, a = rows[y][x * 4:x * 4 + 4]
    return [round(r * a / 255), round(g * a / 255), round(b * a / 255), a]


def compare(where, got, want):
    ok = all(abs(p - q) <= 1 for p, q in zip(got, want))
    print(f'{where} premultiplied rgba {got} want {want} {"ok" if ok else "MISMATCH"}')
    return ok


# A point of a button picture clear of its rounded border and its caption.
BUTTON_PROBE = (10, 5)


def check_pictures(rows, shape, solids, pictures, picture_folder):
    """Failures among the image buttons' probes: each picture's pixel over
    what lies beneath the button."""
    failures = 0
    for rect, name in pictures:
        _, _, picture = read_png(f'{picture_folder}/{name}')
        px, py = BUTTON_PROBE
        x, y = rect[0] + px, rect[1] + py
        top = premultiplied(picture, px, py)
        want = [round(t + b * (255 - top[3]) / 255) for t, b in zip(top, expected(shape, solids, x, y))]
        failures += not compare(f'button {name} at ({x:3}, {y:3})', premultiplied(rows, x, y), want)
    return failures


def check_shape(rows, width, height):
    """Failures of the layer's shape: clear corners, a soft rim."""
    failures = 0
    for x, y in ((0, 0), (width - 1, height - 1)):
        alpha = rows[y][x * 4 + 3]
        ok = alpha == 0
        failures += not ok
        print(f'corner ({x:3}, {y:3}) alpha {alpha} want 0 {"ok" if ok else "MISMATCH"}')
    for x, y in ((0, height // 2), (width // 2, height - 1)):
        alpha = rows[y][x * 4 + 3]
        ok = 0 < alpha < 255
        failures += not ok
        print(f'rim ({x:3}, {y:3}) alpha {alpha} want between 0 and 255 {"ok" if ok else "MISMATCH"}')
    return failures


def main(folder, picture_folder):
    width, height, rows = read_png(f'{folder}/checked-layer.png')
    shape, solids, pictures, others = read_scene(f'{folder}/scene.txt')
    if not shape:
        print('the scene lists no shape', file=sys.stderr)
        return 1
    # Probe points on a grid, away from the other controls (a blur spreads),
    # taken in turn from every distinct overlap of the panels.
    groups = {}
    for y in range(5, height, 10):
        for x in range(5, width, 10):
            if any(inside(r, x, y, 8) for r in others):
                continue
            key = tuple(i for i, (r, _) in enumerate(solids) if inside(r, x, y))
            if any(inside(r, x, y, 2) != inside(r, x, y, -2) for r, _ in solids):
                continue  # an edge: the panel's own border may differ
            if expected(shape, solids, x, y) is None:
                continue
            groups.setdefault(key, []).append((x, y))
    if len(groups) < 2:
        print(f'the scene gives no probe points: {groups}', file=sys.stderr)
        return 1
    # Round by round, one more point of every group, spread along it.
    probes = []
    for turn in range(max(len(points) for points in groups.values())):
        for key in sorted(groups):
            points = groups[key]
            if turn < len(points) and len(probes) < PROBES:
                probes.append(points[(turn * len(points)) // max(1, PROBES // len(groups) + 1) % len(points)])
    probes = list(dict.fromkeys(probes))
    failures = 0
    for x, y in probes:
        failures += not compare(f'probe ({x:3}, {y:3})', premultiplied(rows, x, y), expected(shape, solids, x, y))
    print(f'probes: {len(probes) - failures} of {len(probes)} within 1 of the blend')
    if not pictures:
        print('the scene lists no image buttons', file=sys.stderr)
        return 1
    failures += check_pictures(rows, shape, solids, pictures, picture_folder)
    failures += check_shape(rows, width, height)
    return 1 if failures or len(probes) < PROBES else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
