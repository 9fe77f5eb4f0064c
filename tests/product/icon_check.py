#!/usr/bin/env python3
"""Checks res/quillfen.ico, the application icon, by reading it back.

The reader here is written apart from scripts/make_icon.py on purpose: it
decodes the file as Windows would, so a fault in the generator's writer does
not hide behind the same fault in the check.
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ICON = os.path.join(ROOT, "res", "quillfen.ico")
GENERATOR = os.path.join(ROOT, "scripts", "make_icon.py")

# (size, bits per pixel, stored as PNG) for the 13 images, in file order.
EXPECTED = (
    [(s, 4, False) for s in (48, 32, 24, 16)]
    + [(s, 8, False) for s in (48, 32, 24, 16)]
    + [(256, 32, True)]
    + [(s, 32, False) for s in (48, 32, 24, 16)]
)

VGA = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class IconFormatError(Exception):
    pass


def require(condition, message):
    if not condition:
        raise IconFormatError(message)


class Image:
    """One decoded image: RGBA pixels top row first, and for bitmaps the raw parts."""

    def __init__(self, size, rgba, mask=None, palette=None, xor_values=None):
        self.size = size
        self.rgba = rgba
        self.mask = mask              # True where the AND mask is set (transparent)
        self.palette = palette        # [(r, g, b)] for paletted bitmaps
        self.xor_values = xor_values  # palette indices, or None for 32-bit


def read_directory(data):
    require(len(data) >= 6, "file shorter than the icon header")
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    require(reserved == 0 and kind == 1, f"not an icon file (reserved {reserved}, type {kind})")
    require(len(data) >= 6 + 16 * count, "file shorter than its directory")
    entries = []
    for i in range(count):
        width, height, colours, reserved, planes, bits, length, offset = \
            struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        require(offset + length <= len(data), f"image {i + 1} runs past the end of the file")
        entries.append(dict(width=width or 256, height=height or 256, colours=colours,
                            reserved=reserved, planes=planes, bits=bits,
                            blob=data[offset:offset + length], offset=offset, length=length))
    return entries


def decode_bitmap(blob):
    require(len(blob) >= 40, "bitmap shorter than its header")
    (header_size, width, height, planes, bits, compression, image_size,
     _, _, used, _) = struct.unpack_from("<IiiHHIIiiII", blob, 0)
    require(header_size == 40, f"header size {header_size}, want 40")
    require(height == 2 * width, f"height {height} is not twice the width {width}")
    require(planes == 1, f"{planes} planes")
    require(compression == 0, f"compression {compression}, want none")
    require(bits in (4, 8, 32), f"{bits} bits per pixel")
    size = width
    palette_length = 0
    if bits <= 8:
        palette_length = used or (1 << bits)
        require(palette_length <= 1 << bits, f"{palette_length} palette entries for {bits} bits")
    xor_stride = (size * bits + 31) // 32 * 4
    and_stride = (size + 31) // 32 * 4
    pixels_at = 40 + 4 * palette_length
    mask_at = pixels_at + xor_stride * size
    total = mask_at + and_stride * size
    require(len(blob) == total, f"bitmap holds {len(blob)} bytes, its header accounts for {total}")
    require(image_size in (0, total - pixels_at), f"image size field {image_size}")
    palette = [(blob[40 + 4 * i + 2], blob[40 + 4 * i + 1], blob[40 + 4 * i])
               for i in range(palette_length)]

    rgba, mask, values = [], [], []
    for y in range(size):
        row = size - 1 - y  # rows are stored bottom-up
        xor_row = blob[pixels_at + row * xor_stride:pixels_at + (row + 1) * xor_stride]
        and_row = blob[mask_at + row * and_stride:mask_at + (row + 1) * and_stride]
        for x in range(size):
            transparent = bool(and_row[x >> 3] & (0x80 >> (x & 7)))
            mask.append(transparent)
            if bits == 32:
                b, g, r, a = xor_row[4 * x:4 * x + 4]
                rgba.append((r, g, b, a))
                continue
            per_byte = 8 // bits
            shift = (per_byte - 1 - x % per_byte) * bits
            value = (xor_row[x // per_byte] >> shift) & ((1 << bits) - 1)
            require(value < palette_length, f"pixel ({x}, {y}) points past the palette")
            values.append(value)
            rgba.append((0, 0, 0, 0) if transparent else palette[value] + (255,))
    return Image(size, rgba, mask, palette if bits <= 8 else None, values if bits <= 8 else None), bits


def decode_png(blob):
    require(blob.startswith(PNG_SIGNATURE), "no PNG signature")
    at, chunks = len(PNG_SIGNATURE), []
    while at < len(blob):
        require(at + 12 <= len(blob), "PNG chunk cut short")
        length, = struct.unpack_from(">I", blob, at)
        kind = blob[at + 4:at + 8]
        body = blob[at + 8:at + 8 + length]
        crc, = struct.unpack_from(">I", blob, at + 8 + length)
        require(zlib.crc32(kind + body) == crc, f"bad CRC on PNG chunk {kind!r}")
        chunks.append((kind, body))
        at += 12 + length
    require(chunks and chunks[0][0] == b"IHDR" and chunks[-1][0] == b"IEND", "PNG chunk order")
    width, height, depth, colour_type, method, filter_method, interlace = \
        struct.unpack(">IIBBBBB", chunks[0][1])
    require((depth, colour_type, method, filter_method, interlace) == (8, 6, 0, 0, 0),
            "PNG is not 8-bit RGBA without interlacing")
    require(width == height, f"PNG is {width} x {height}")
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    stride = width * 4
    require(len(raw) == height * (stride + 1), "PNG data has the wrong length")
    rgba, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        require(kind <= 4, f"PNG filter {kind}")
        for i in range(stride):
            a = row[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                row[i] = (row[i] + a) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + b) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + ((a + b) >> 1)) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rgba += [tuple(row[4 * x:4 * x + 4]) for x in range(width)]
        previous = row
    return Image(width, rgba)


def read_icon(path):
    with open(path, "rb") as f:
        data = f.read()
    entries = read_directory(data)
    images = []
    for entry in entries:
        if entry["blob"].startswith(PNG_SIGNATURE):
            image, bits = decode_png(entry["blob"]), 32
        else:
            image, bits = decode_bitmap(entry["blob"])
        entry["decoded_bits"] = bits
        images.append(image)
    return entries, images


def downscale(image, size):
    """Area-averaged copy of image at size x size, averaging colour by alpha."""
    ratio = image.size / size

    def spans(i):
        lo, hi = i * ratio, (i + 1) * ratio
        return [(j, min(hi, j + 1) - max(lo, j)) for j in range(int(lo), min(image.size, int(hi) + 1))
                if min(hi, j + 1) > max(lo, j)]
    out = []
    for y in range(size):
        for x in range(size):
            acc = [0.0] * 4
            for sy, wy in spans(y):
                for sx, wx in spans(x):
                    r, g, b, a = image.rgba[sy * image.size + sx]
                    w = wx * wy * a
                    acc[0] += r * w
                    acc[1] += g * w
                    acc[2] += b * w
                    acc[3] += wx * wy * a
            alpha = acc[3] / (ratio * ratio)
            out.append(tuple(round(c / acc[3]) for c in acc[:3]) + (round(alpha),)
                       if acc[3] else (0, 0, 0, 0))
    return Image(size, out)


def silhouette_overlap(a, b):
    """Intersection over union of the pixels at least half opaque in each image."""
    sa = {i for i, p in enumerate(a) if p[3] >= 128}
    sb = {i for i, p in enumerate(b) if p[3] >= 128}
    return len(sa & sb) / len(sa | sb)


def colour_distance(a, b):
    """Mean sum of channel differences over pixels opaque in both images."""
    pairs = [(p, q) for p, q in zip(a, b) if p[3] >= 128 and q[3] >= 128]
    return sum(abs(p[k] - q[k]) for p, q in pairs for k in range(3)) / len(pairs)


def flipped(rgba, size):
    return [p for y in reversed(range(size)) for p in rgba[y * size:(y + 1) * size]]


class IconTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.entries, cls.images = read_icon(ICON)


class DirectoryTest(IconTestCase):
    def test_thirteen_images_in_order(self):
        self.assertEqual(len(self.entries), 13)
        for n, (entry, (size, bits, as_png)) in enumerate(zip(self.entries, EXPECTED), 1):
            with self.subTest(image=n):
                self.assertEqual((entry["width"], entry["height"]), (size, size))
                self.assertEqual(entry["bits"], bits)
                self.assertEqual(entry["decoded_bits"], bits)
                self.assertEqual(entry["colours"], 16 if bits == 4 else 0)
                self.assertEqual((entry["reserved"], entry["planes"]), (0, 1))
                self.assertEqual(entry["blob"].startswith(PNG_SIGNATURE), as_png)
                self.assertEqual(self.images[n - 1].size, size)

    def test_images_do_not_overlap(self):
        spans = sorted((e["offset"], e["offset"] + e["length"]) for e in self.entries)
        self.assertGreaterEqual(spans[0][0], 6 + 16 * len(self.entries))
        for (_, end), (start, _) in zip(spans, spans[1:]):
            self.assertLessEqual(end, start)


class BitmapTest(IconTestCase):
    def bitmaps(self, *depths):
        for n, (size, bits, as_png) in enumerate(EXPECTED, 1):
            if not as_png and bits in depths:
                yield n, self.images[n - 1]

    def test_sixteen_colour_images_use_the_vga_palette(self):
        for n, image in self.bitmaps(4):
            with self.subTest(image=n):
                self.assertEqual(image.palette, VGA)

    def test_masked_pixels_leave_the_screen_alone(self):
        # Where the AND mask is set, the XOR part must be black or it would
        # tint whatever lies under the icon.
        for n, image in self.bitmaps(4, 8):
            with self.subTest(image=n):
                for value, transparent in zip(image.xor_values, image.mask):
                    if transparent:
                        self.assertEqual(image.palette[value], (0, 0, 0))
        for n, image in self.bitmaps(32):
            with self.subTest(image=n):
                for (r, g, b, a), transparent in zip(image.rgba, image.mask):
                    self.assertEqual(transparent, a == 0)
                    if a == 0:
                        self.assertEqual((r, g, b), (0, 0, 0))

    def test_every_image_has_both_shape_and_background(self):
        for n, image in enumerate(self.images, 1):
            with self.subTest(image=n):
                alphas = {p[3] for p in image.rgba}
                self.assertIn(0, alphas)
                self.assertIn(255, alphas)


class PictureTest(IconTestCase):
    """Every image must show the same picture, the right way up."""

    def image(self, size, bits):
        return self.images[EXPECTED.index((size, bits, size >= 256))].rgba

    def test_paletted_images_match_the_true_colour_image_of_their_size(self):
        # All depths of one size are drawn alike; the 256-colour palette is
        # near exact, the 16-colour images differ by their VGA colours.
        for size in (48, 32, 24, 16):
            full = self.image(size, 32)
            for bits, least_overlap, most_distance in ((8, 0.98, 8), (4, 0.95, 120)):
                paletted = self.image(size, bits)
                with self.subTest(size=size, bits=bits):
                    self.assertGreaterEqual(silhouette_overlap(paletted, full), least_overlap)
                    distance = colour_distance(paletted, full)
                    self.assertLess(distance, most_distance)
                    self.assertLess(distance, colour_distance(flipped(paletted, size), full))

    def test_bitmaps_match_the_large_image(self):
        large = self.images[EXPECTED.index((256, 32, True))]
        for size in (48, 32, 24, 16):
            image = self.image(size, 32)
            scaled = downscale(large, size).rgba
            with self.subTest(size=size):
                overlap = silhouette_overlap(image, scaled)
                self.assertGreater(overlap, 0.85)
                self.assertLess(silhouette_overlap(flipped(image, size), scaled), overlap - 0.1)
                distance = colour_distance(image, scaled)
                self.assertLess(distance, colour_distance(flipped(image, size), scaled))
                if size == 48:
                    # Only the largest bitmap keeps enough detail after the
                    # downscale to tell the channel order apart.
                    swapped = [(b, g, r, a) for r, g, b, a in image]
                    self.assertLess(distance, colour_distance(swapped, scaled) - 10)


class GeneratorTest(unittest.TestCase):
    def test_committed_icon_matches_the_generator(self):
        _, committed = read_icon(ICON)
        with tempfile.TemporaryDirectory() as folder:
            fresh_path = os.path.join(folder, "fresh.ico")
            subprocess.run([sys.executable, GENERATOR, "-o", fresh_path], check=True,
                           stdout=subprocess.DEVNULL)
            _, fresh = read_icon(fresh_path)
        self.assertEqual(len(fresh), len(committed))
        for n, (a, b) in enumerate(zip(committed, fresh), 1):
            with self.subTest(image=n):
                self.assertEqual(a.rgba, b.rgba, "res/quillfen.ico is stale: run scripts/make_icon.py")


class ReaderTest(unittest.TestCase):
    """The reader itself must notice broken files, or the checks above prove nothing."""

    def test_rejects_damaged_files(self):
        with open(ICON, "rb") as f:
            good = f.read()
        entries = read_directory(good)
        png, bitmap = entries[8], entries[0]

        def patched(offset, new):
            return good[:offset] + new + good[offset + len(new):]
        cases = {
            "not an icon": patched(2, struct.pack("<H", 2)),
            "bitmap height not doubled": patched(bitmap["offset"] + 8, struct.pack("<i", 48)),
            "bitmap cut short": patched(6 + 8, struct.pack("<I", bitmap["length"] - 4)),
            "PNG chunk damaged": patched(png["offset"] + 20, b"\xff"),
            "image past the end": patched(6 + 16 * 12 + 12, struct.pack("<I", len(good))),
        }
        for name, data in cases.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, "damaged.ico")
                with open(path, "wb") as f:
                    f.write(data)
                with self.assertRaises(IconFormatError):
                    read_icon(path)


if __name__ == "__main__":
    unittest.main()
