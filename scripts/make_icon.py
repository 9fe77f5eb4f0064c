#!/usr/bin/env python3
"""Draws the Quillfen application icon and writes it as res/quillfen.ico.

The picture: a sheet of paper with a dog-eared corner, carrying a short list
of "name  value" lines (the checksum list), and a green badge with a white
check mark over its lower right corner.

Every image is drawn afresh at its own size, with the main edges snapped to
whole pixels so that the small sizes stay crisp.  The icon holds, in order:

    48, 32, 24, 16 px   16 colours (standard VGA palette), bitmap + AND mask
    48, 32, 24, 16 px   256 colours (palette made per image), bitmap + AND mask
    256 px              32-bit RGBA, stored as PNG
    48, 32, 24, 16 px   32-bit RGBA, bitmap + AND mask

Python 3 standard library only.  Usage:

    python3 scripts/make_icon.py [-o res/quillfen.ico]
"""

import argparse
import math
import os
import struct
import sys
import zlib

ICON_LAYOUT = (
    [(size, 4) for size in (48, 32, 24, 16)]
    + [(size, 8) for size in (48, 32, 24, 16)]
    + [(256, 32)]
    + [(size, 32) for size in (48, 32, 24, 16)]
)
PNG_MIN_SIZE = 256  # images this large are stored as PNG

# The 16 colours of the standard VGA palette, in palette order.
VGA_PALETTE = (
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
)

# ---------------------------------------------------------------------------
# Shapes.  A shape is a list of closed polygons (lists of (x, y) points in
# pixels, y down) filled together under the non-zero winding rule.


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def circle(cx, cy, r, steps=None):
    if steps is None:
        steps = max(24, int(r * 6))
    return [(cx + r * math.cos(2 * math.pi * i / steps),
             cy + r * math.sin(2 * math.pi * i / steps)) for i in range(steps)]


def segment(p, q, width):
    """A straight stroke from p to q, with square ends cut at p and q."""
    dx, dy = q[0] - p[0], q[1] - p[1]
    length = math.hypot(dx, dy)
    nx, ny = -dy / length * width / 2, dx / length * width / 2
    return [(p[0] + nx, p[1] + ny), (q[0] + nx, q[1] + ny),
            (q[0] - nx, q[1] - ny), (p[0] - nx, p[1] - ny)]


def polyline(points, width, round_caps=True):
    """A stroke along points: one quad per segment, round joins and caps."""
    polys = [segment(points[i], points[i + 1], width) for i in range(len(points) - 1)]
    joints = points if round_caps else points[1:-1]
    polys += [circle(x, y, width / 2) for x, y in joints]
    return polys


def sheet_outline(x0, y0, x1, y1, fold):
    """A page whose top right corner is cut off by the fold."""
    return [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]


# ---------------------------------------------------------------------------
# Rasteriser: each shape becomes a coverage map, sampled on `rows` sub-rows
# per pixel and measured exactly along x.


def coverage(polys, size, rows):
    edges = []
    for poly in polys:
        # Give every polygon the same turning direction, so that overlapping
        # parts of one shape add up instead of cancelling out.
        if _signed_area(poly) < 0:
            poly = poly[::-1]
        for i, (xa, ya) in enumerate(poly):
            xb, yb = poly[(i + 1) % len(poly)]
            if ya == yb:
                continue
            winding = 1 if yb > ya else -1
            if ya > yb:
                xa, ya, xb, yb = xb, yb, xa, ya
            edges.append((ya, yb, xa, (xb - xa) / (yb - ya), winding))
    cov = [0.0] * (size * size)
    weight = 1.0 / rows
    for py in range(size):
        base = py * size
        for sub in range(rows):
            y = py + (sub + 0.5) / rows
            crossings = sorted((xa + (y - ya) * slope, w)
                               for ya, yb, xa, slope, w in edges if ya <= y < yb)
            # Spans where the winding number is non-zero are inside.
            winding = 0
            start = None
            for x, w in crossings:
                if winding == 0:
                    start = x
                winding += w
                if winding == 0:
                    _add_span(cov, base, size, start, x, weight)
    return cov


def _signed_area(poly):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1])) / 2


def _add_span(cov, base, size, xa, xb, weight):
    xa = max(0.0, xa)
    xb = min(float(size), xb)
    if xb <= xa:
        return
    first, last = int(xa), int(math.ceil(xb)) - 1
    if first == last:
        cov[base + first] += (xb - xa) * weight
        return
    cov[base + first] += (first + 1 - xa) * weight
    for px in range(first + 1, last):
        cov[base + px] += weight
    cov[base + last] += (xb - last) * weight


class Canvas:
    """Straight-alpha RGBA canvas with floating point channels."""

    def __init__(self, size, antialias):
        self.size = size
        self.rows = 16 if antialias else 1
        self.antialias = antialias
        self.pixels = [(0.0, 0.0, 0.0, 0.0)] * (size * size)

    def fill(self, polys, colour, alpha=1.0, crisp=False):
        """Paints colour (r, g, b in 0..255) over the shape; crisp leaves out anti-aliasing."""
        cov = coverage(polys, self.size, self.rows)
        if crisp or not self.antialias:
            # One sub-row through the pixel centre; keep pixels that are
            # at least half covered along it.
            cov = [1.0 if c >= 0.5 else 0.0 for c in cov]
        self.fill_coverage(cov, lambda i: colour, alpha)

    def fill_coverage(self, cov, colour_at, alpha=1.0):
        out = self.pixels
        for i, c in enumerate(cov):
            if c <= 0.0:
                continue
            a = min(c, 1.0) * alpha
            r0, g0, b0, a0 = out[i]
            r, g, b = colour_at(i)
            a_out = a + a0 * (1.0 - a)
            k0 = a0 * (1.0 - a)
            out[i] = ((r * a + r0 * k0) / a_out, (g * a + g0 * k0) / a_out,
                      (b * a + b0 * k0) / a_out, a_out)

    def rgba(self):
        """Pixels as 8-bit (r, g, b, a), top row first; colour is 0 where alpha is."""
        result = []
        for r, g, b, a in self.pixels:
            alpha = int(round(a * 255))
            if alpha == 0:
                result.append((0, 0, 0, 0))
            else:
                result.append((_byte(r), _byte(g), _byte(b), alpha))
        return result


def _byte(v):
    return max(0, min(255, int(round(v))))


# ---------------------------------------------------------------------------
# The picture.

# Each colour with the VGA colour that stands in for it in the 16-colour images.
COLOURS = {
    "paper": ((0xFF, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF)),
    "paper shade": ((0xE6, 0xEC, 0xF2), (0xFF, 0xFF, 0xFF)),
    "fold": ((0xC8, 0xD3, 0xDF), (0xC0, 0xC0, 0xC0)),
    "outline": ((0x4A, 0x5A, 0x6E), (0x80, 0x80, 0x80)),
    "text": ((0x7D, 0x8B, 0x9C), (0x80, 0x80, 0x80)),
    "value": ((0x1F, 0x5F, 0xB0), (0x00, 0x00, 0xFF)),
    "badge light": ((0x4C, 0xC0, 0x62), (0x00, 0x80, 0x00)),
    "badge": ((0x2E, 0xA0, 0x48), (0x00, 0x80, 0x00)),
    "badge dark": ((0x1C, 0x7C, 0x34), (0x00, 0x80, 0x00)),
    "check": ((0xFF, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF)),
    "shadow": ((0x00, 0x00, 0x00), (0x00, 0x00, 0x00)),
}


# At 16 pixels the badge and its check mark are placed by hand on the pixel
# grid: centre and radius, then the points of the check and its width.
SMALL_BADGE = (11.5, 11.5, 4.5)
SMALL_TICK = ([(9.2, 11.6), (10.9, 13.2), (14.0, 10.0)], 1.7)


def draw(size, vga=False):
    """Renders the icon at size x size pixels as 8-bit RGBA, top row first.

    With vga set, the picture is drawn without anti-aliasing in the VGA
    stand-ins of its colours, ready for the 16-colour images.
    """
    antialias = not vga
    canvas = Canvas(size, antialias)
    shaded = antialias and size >= 48  # gradients and shadow only where they show
    crisp = size <= 16  # at 16 pixels only the badge's rim is anti-aliased

    def colour(name):
        return COLOURS[name][1 if vga else 0]

    def blend(top_name, bottom_name, y_top, y_bottom):
        top, bottom = colour(top_name), colour(bottom_name)

        def at(i):
            t = min(1.0, max(0.0, (i // size + 0.5 - y_top) / (y_bottom - y_top)))
            return tuple(p + (q - p) * t for p, q in zip(top, bottom))
        return at

    # Layout on a 16 x 16 grid, scaled to the size and snapped to pixels.
    s = size / 16.0

    def px(v):
        return math.floor(v * s + 0.5)

    line = max(1, round(size / 40))  # outline thickness

    # The page.
    margin = px(0.5) if size >= 48 else 0
    x0, y0, x1, y1 = px(1.5), margin, px(12.5), size - margin
    fold = max(4, px(3.6))
    if shaded:
        off = size / 64
        for grow, alpha in ((size / 40, 0.06), (size / 80, 0.08), (0, 0.10)):
            canvas.fill([sheet_outline(x0 - grow + off, y0 - grow + 2 * off,
                                       x1 + grow + off, y1 + grow + 2 * off, fold)],
                        colour("shadow"), alpha)
    canvas.fill([sheet_outline(x0, y0, x1, y1, fold)], colour("outline"), crisp=crisp)
    # The inner edge of the cut runs parallel to the outer one, one outline in.
    inner = sheet_outline(x0 + line, y0 + line, x1 - line, y1 - line,
                          fold - line * (math.sqrt(2) - 1))
    if shaded:
        canvas.fill_coverage(coverage([inner], size, canvas.rows),
                             blend("paper", "paper shade", y0, y1))
    else:
        canvas.fill([inner], colour("paper"), crisp=crisp)
    # The turned-down corner: a triangle under the cut, outlined like the page.
    canvas.fill([[(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)]], colour("outline"),
                crisp=crisp)
    canvas.fill([[(x1 - fold + line, y0 + line * (1 + math.sqrt(2))),
                  (x1 - fold + line, y0 + fold - line),
                  (x1 - line * (1 + math.sqrt(2)), y0 + fold - line)]], colour("fold"), crisp=crisp)

    # The badge with its check mark sits over the lower right corner; at
    # 16 pixels it is drawn without the white ring that parts it from the page.
    if size <= 16:
        (cx, cy, r), ring = SMALL_BADGE, 0.0
    else:
        cx, cy, r, ring = 11.2 * s, 11.2 * s, 4.6 * s, max(1.0, size / 48)
    gap = max(1, round(size / 48))

    def clear_of_badge(y, height):
        """The rightmost x on rows y .. y + height that stays gap pixels off the badge."""
        dy = 0.0 if y <= cy <= y + height else min(abs(y - cy), abs(y + height - cy))
        reach = r + ring + gap
        return size if dy >= reach else cx - math.sqrt(reach * reach - dy * dy)

    # The checksum list: a name and, further right, its value on each line.
    count = 3 if size <= 24 else 4 if size < 48 else 5 if size < 256 else 6
    thickness = max(1, round(size / 32))
    left = x0 + line + max(1, px(1.2))
    right = x1 - line - max(1, px(1.2))
    first = y0 + fold + max(1, px(0.8))
    step = max(2 * thickness, (px(9.8) - first) // (count - 1))
    value_start = round(left + (right - left) * 0.66)
    for k in range(count):
        y = first + k * step
        limit = min(right, math.floor(clear_of_badge(y, thickness)))
        name_end = round(left + (value_start - left) * (0.85, 0.55, 1.0, 0.7, 0.45, 0.8)[k])
        if name_end >= value_start - 1:
            name_end = right  # a long name runs on into the value column
        name_end = min(name_end, limit)
        if name_end - left >= 2 * thickness:
            canvas.fill([rect(left, y, name_end, y + thickness)], colour("text"))
        if name_end < value_start and limit - value_start >= 2 * thickness:
            canvas.fill([rect(value_start, y, limit, y + thickness)], colour("value"))

    # The badge.
    if ring:
        canvas.fill([circle(cx, cy, r + ring)], colour("paper"))
        canvas.fill([circle(cx, cy, r)], colour("badge dark"))
    if shaded:
        canvas.fill_coverage(coverage([circle(cx, cy, r - ring)], size, canvas.rows),
                             blend("badge light", "badge", cy - r, cy + r))
    else:
        canvas.fill([circle(cx, cy, r - ring)], colour("badge" if ring else "badge dark"))
    if size <= 16:
        tick, width = SMALL_TICK
    else:
        tick = [(cx - 0.50 * r, cy + 0.02 * r), (cx - 0.14 * r, cy + 0.38 * r),
                (cx + 0.52 * r, cy - 0.34 * r)]
        width = r * 0.30
    canvas.fill(polyline(tick, width), colour("check"), crisp=crisp)
    return canvas.rgba()


# ---------------------------------------------------------------------------
# Colour reduction.


def _distance(c1, c2):
    # "Redmean" weighting: a cheap approximation of perceived difference.
    rm = (c1[0] + c2[0]) / 2
    dr, dg, db = c1[0] - c2[0], c1[1] - c2[1], c1[2] - c2[2]
    return (2 + rm / 256) * dr * dr + 4 * dg * dg + (2 + (255 - rm) / 256) * db * db


def nearest_index(colour, palette):
    return min(range(len(palette)), key=lambda i: _distance(colour, palette[i]))


def median_cut(colours, count):
    """Up to count representative colours for a {colour: pixels} histogram."""
    boxes = [list(colours.items())]
    while len(boxes) < count:
        best, best_range, best_channel = None, 0, 0
        for index, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for channel in range(3):
                values = [c[channel] for c, _ in box]
                span = max(values) - min(values)
                if span > best_range:
                    best, best_range, best_channel = index, span, channel
        if best is None:
            break
        box = sorted(boxes.pop(best), key=lambda item: item[0][best_channel])
        total = sum(n for _, n in box)
        running, cut = 0, 1
        for i, (_, n) in enumerate(box[:-1]):
            running += n
            cut = i + 1
            if running * 2 >= total:
                break
        boxes += [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        total = sum(n for _, n in box)
        palette.append(tuple(int(round(sum(c[k] * n for c, n in box) / total)) for k in range(3)))
    return palette


def reduce_colours(rgba, bits):
    """Palette, per-pixel indices and the transparency mask for a paletted image."""
    opaque = [p[3] >= 128 for p in rgba]
    if bits == 4:
        palette = list(VGA_PALETTE)
    else:
        histogram = {}
        for p, keep in zip(rgba, opaque):
            if keep:
                histogram[p[:3]] = histogram.get(p[:3], 0) + 1
        # Entry 0 stays black: transparent pixels point at it.
        palette = [(0, 0, 0)] + median_cut(histogram, (1 << bits) - 1)
        palette += [(0, 0, 0)] * ((1 << bits) - len(palette))
    cache = {}
    indices = []
    for p, keep in zip(rgba, opaque):
        if not keep:
            indices.append(0)
            continue
        if p[:3] not in cache:
            cache[p[:3]] = nearest_index(p[:3], palette)
        indices.append(cache[p[:3]])
    mask = [not keep for keep in opaque]
    return palette, indices, mask


# ---------------------------------------------------------------------------
# Encoders.


def _and_mask(mask, size):
    stride = (size + 31) // 32 * 4
    out = bytearray()
    for y in reversed(range(size)):
        row = bytearray(stride)
        for x in range(size):
            if mask[y * size + x]:
                row[x >> 3] |= 0x80 >> (x & 7)
        out += row
    return bytes(out)


def bmp_image(size, bits, rgba):
    """A BITMAPINFOHEADER image with its XOR bitmap and AND mask, as stored in an icon."""
    stride = (size * bits + 31) // 32 * 4
    pixels = bytearray()
    if bits == 32:
        mask = [p[3] == 0 for p in rgba]
        palette_bytes = b""
        for y in reversed(range(size)):
            for r, g, b, a in rgba[y * size:(y + 1) * size]:
                pixels += bytes((b, g, r, a))
    else:
        palette, indices, mask = reduce_colours(rgba, bits)
        palette_bytes = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
        per_byte = 8 // bits
        for y in reversed(range(size)):
            row = bytearray(stride)
            for x in range(size):
                shift = (per_byte - 1 - x % per_byte) * bits
                row[x // per_byte] |= indices[y * size + x] << shift
            pixels += row
    and_mask = _and_mask(mask, size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0,
                         len(pixels) + len(and_mask), 0, 0, 0, 0)
    return header + palette_bytes + bytes(pixels) + and_mask


def _png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_image(size, rgba):
    """An 8-bit RGBA PNG; each row takes the filter that leaves the smallest sum."""
    raw = bytearray()
    previous = bytes(size * 4)
    for y in range(size):
        row = bytes(c for p in rgba[y * size:(y + 1) * size] for c in p)
        best = min((_png_filter(kind, row, previous) for kind in range(5)),
                   key=lambda f: sum(b if b < 128 else 256 - b for b in f[1:]))
        raw += best
        previous = row
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _png_chunk(b"IHDR", ihdr)
            + _png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _png_chunk(b"IEND", b""))


def _png_filter(kind, row, previous):
    out = bytearray([kind])
    for i, x in enumerate(row):
        a = row[i - 4] if i >= 4 else 0
        b = previous[i]
        c = previous[i - 4] if i >= 4 else 0
        if kind == 0:
            pred = 0
        elif kind == 1:
            pred = a
        elif kind == 2:
            pred = b
        elif kind == 3:
            pred = (a + b) >> 1
        else:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
        out.append((x - pred) & 0xFF)
    return bytes(out)


def icon_file(images):
    """The .ico file for [(size, bits, data)], in the order given."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, blobs = b"", b""
    for size, bits, data in images:
        dim = 0 if size >= 256 else size
        colours = 1 << bits if bits < 8 else 0
        entries += struct.pack("<BBBBHHII", dim, dim, colours, 0, 1, bits, len(data), offset)
        blobs += data
        offset += len(data)
    return header + entries + blobs


def build_icon():
    images = []
    renders = {}
    for size, bits in ICON_LAYOUT:
        key = (size, bits == 4)
        if key not in renders:
            renders[key] = draw(size, vga=bits == 4)
        rgba = renders[key]
        data = png_image(size, rgba) if size >= PNG_MIN_SIZE else bmp_image(size, bits, rgba)
        images.append((size, bits, data))
    return icon_file(images)


def main(argv=None):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description="Draws the application icon.")
    parser.add_argument("-o", "--output", default=os.path.join(root, "res", "quillfen.ico"),
                        help="where to write the icon (default: res/quillfen.ico)")
    args = parser.parse_args(argv)
    data = build_icon()
    folder = os.path.dirname(os.path.abspath(args.output))
    os.makedirs(folder, exist_ok=True)
    with open(args.output, "wb") as f:
        f.write(data)
    print(f"wrote {args.output} ({len(data)} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
