#!/usr/bin/env python3
"""Draws the small icons of the verifying window's verdicts, res/verdict_*.ico.

Each is a round badge in the verdict's colour with a white sign: a check
mark (matching), two bars (changed), a cross (missing), a slash
(unreadable), a plus (new), an exclamation mark (a bad line of an SFV
file). Drawn with make_icon.py's shapes and
rasteriser, at 16, 20, 24 and 32 pixels, 32-bit with alpha.

    python3 scripts/make_verdict_icons.py [-o res]
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_icon  # noqa: E402

SIZES = (32, 24, 20, 16)
ROWS = 8  # sub-rows per pixel

# name: (badge colour, sign drawn on a 16-unit grid)
VERDICTS = {
    "matching": ((0x2E, 0xA0, 0x48), "check"),
    "changed": ((0xD0, 0x3A, 0x2F), "bars"),
    "missing": ((0x8A, 0x2B, 0xC4), "cross"),
    "unreadable": ((0xE0, 0x8A, 0x00), "slash"),
    "new": ((0x1F, 0x6F, 0xC8), "plus"),
    "bad_line": ((0x6B, 0x6B, 0x6B), "bang"),
}


def sign(kind, s):
    def p(x, y):
        return (x * s, y * s)
    w = 2.0 * s
    if kind == "check":
        return make_icon.polyline([p(4.6, 8.2), p(7.0, 10.6), p(11.6, 5.6)], w)
    if kind == "bars":
        return [make_icon.rect(4.5 * s, 5.6 * s, 11.5 * s, 7.4 * s), make_icon.rect(4.5 * s, 8.6 * s, 11.5 * s, 10.4 * s)]
    if kind == "cross":
        return make_icon.polyline([p(5.2, 5.2), p(10.8, 10.8)], w) + make_icon.polyline([p(10.8, 5.2), p(5.2, 10.8)], w)
    if kind == "slash":
        return make_icon.polyline([p(5.0, 11.0), p(11.0, 5.0)], w)
    if kind == "plus":
        return make_icon.polyline([p(8, 4.6), p(8, 11.4)], w) + make_icon.polyline([p(4.6, 8), p(11.4, 8)], w)
    return make_icon.polyline([p(8, 4.2), p(8, 9.0)], w) + [make_icon.circle(8 * s, 11.5 * s, 1.2 * s)]


def draw(size, colour, kind):
    s = size / 16.0
    badge = make_icon.coverage([make_icon.circle(8 * s, 8 * s, 7.5 * s)], size, ROWS)
    mark = make_icon.coverage(sign(kind, s), size, ROWS)
    rgba = []
    for b, m in zip(badge, mark):
        b, m = min(1.0, b), min(1.0, m) * min(1.0, b)
        rgb = tuple(c * (1 - m) + 255 * m for c in colour)
        rgba.append(tuple(make_icon._byte(v) for v in rgb) + (make_icon._byte(255 * b),))
    return rgba


def build(colour, kind):
    return make_icon.icon_file([(size, 32, make_icon.bmp_image(size, 32, draw(size, colour, kind))) for size in SIZES])


def main(argv=None):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description="Draws the verdict icons.")
    parser.add_argument("-o", "--output", default=os.path.join(root, "res"), help="the folder to write them to")
    args = parser.parse_args(argv)
    for name, (colour, kind) in VERDICTS.items():
        path = os.path.join(args.output, f"verdict_{name}.ico")
        with open(path, "wb") as f:
            f.write(build(colour, kind))
        print(f"wrote {path}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
