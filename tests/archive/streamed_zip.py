"""Archives with a member of 4 GiB and more, written as a stream in seconds.

Such a member here is zeros, then a short tail. Packing 4 GiB takes a
compressor a minute; but zeros packed in pieces of equal length, each piece
ended by a full flush (deflate) or at a byte boundary (Deflate64), pack to
the same bytes every time. So one piece is packed and written as often as
the member needs it. The records around the data are those Python's zipfile
and 7-Zip write for such a member (check_forms.py holds them against what
the real writers make).
"""
import functools
import struct
import zlib

PIECE = 16 << 20


@functools.lru_cache(maxsize=None)
def zeros_crc(count):
    """The CRC-32 of `count` zero bytes (a whole number of pieces, or fewer)."""
    crc = 0
    piece = bytes(min(PIECE, count))
    for _ in range(count // len(piece) if count else 0):
        crc = zlib.crc32(piece, crc)
    return zlib.crc32(bytes(count % len(piece)) if count else b"", crc)


class Packed:
    """A member's packed data as pieces, each written `times` times."""

    def __init__(self, size, crc):
        self.size = size
        self.crc = crc
        self.pieces = []

    def add(self, data, times=1):
        if data and times:
            self.pieces.append((data, times))

    @property
    def packed_size(self):
        return sum(len(data) * times for data, times in self.pieces)

    def write(self, out):
        for data, times in self.pieces:
            for _ in range(times):
                out.write(data)


def deflated_zeros_then(zeros, tail, level=1):
    """`zeros` zero bytes (a multiple of PIECE), then `tail`: raw deflate."""
    assert zeros % PIECE == 0
    packer = zlib.compressobj(level, zlib.DEFLATED, -15)
    piece = packer.compress(bytes(PIECE)) + packer.flush(zlib.Z_FULL_FLUSH)
    again = packer.compress(bytes(PIECE)) + packer.flush(zlib.Z_FULL_FLUSH)
    assert piece == again, "zlib packs equal pieces differently after a full flush"
    packed = Packed(zeros + len(tail), zlib.crc32(tail, zeros_crc(zeros)))
    packed.add(piece, zeros // PIECE)
    packed.add(packer.compress(tail) + packer.flush())
    return packed


class Bits:
    """Deflate's bit order: values from the low bit up, codes from their top bit."""

    def __init__(self):
        self.value = 0
        self.count = 0
        self.bytes = bytearray()

    def put(self, value, count):
        self.value |= value << self.count
        self.count += count
        while self.count >= 8:
            self.bytes.append(self.value & 0xFF)
            self.value >>= 8
            self.count -= 8

    def code(self, code, length):
        self.put(int(format(code, "0%db" % length)[::-1], 2), length)

    def take(self):
        """The whole bytes written so far (the bits of a partial one stay)."""
        taken = bytes(self.bytes)
        self.bytes.clear()
        return taken


# Deflate64's tables: deflate's, but length code 285 takes 16 extra bits
# (3 to 65,538) and distance codes 30 and 31 reach back 64 KiB.
LENGTH_BASES = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195,
                227, 3]
LENGTH_EXTRA = [0] * 8 + [1] * 4 + [2] * 4 + [3] * 4 + [4] * 4 + [5] * 4 + [16]
DISTANCE_BASES = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073,
                  4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153]
DISTANCE_EXTRA = [0, 0, 0, 0] + [n // 2 for n in range(2, 30)]
# 7-Zip's Deflate64 encoder writes no match longer than this.
LONGEST = 257


def fixed_symbol(bits, symbol):
    if symbol < 144:
        bits.code(0x30 + symbol, 8)
    elif symbol < 256:
        bits.code(0x190 + symbol - 144, 9)
    elif symbol < 280:
        bits.code(symbol - 256, 7)
    else:
        bits.code(0xC0 + symbol - 280, 8)


def fixed_match(bits, length, distance):
    code = max(c for c in range(28) if LENGTH_BASES[c] <= length)
    fixed_symbol(bits, 257 + code)
    bits.put(length - LENGTH_BASES[code], LENGTH_EXTRA[code])
    code = max(c for c in range(32) if DISTANCE_BASES[c] <= distance)
    bits.code(code, 5)
    bits.put(distance - DISTANCE_BASES[code], DISTANCE_EXTRA[code])


def deflate64_zeros_then(zeros, tail, repeats):
    """`zeros` zero bytes, then `tail`, as one Deflate64 block of fixed codes:
    the zeros a literal and matches one byte back, the tail literals and,
    for each (start, length, distance) of `repeats`, matches that far back."""
    packed = Packed(zeros + len(tail), zlib.crc32(tail, zeros_crc(zeros)))
    bits = Bits()
    bits.put(1, 1)  # the last block
    bits.put(1, 2)  # fixed codes
    fixed_symbol(bits, 0)
    fixed_match(bits, 11, 1)  # 3 + 8 + 13 bits: the matches after it start on a byte
    left = zeros - 12
    # Four matches of 257 bytes are 72 bits: nine bytes, the same each time.
    unit = Bits()
    for _ in range(4):
        fixed_match(unit, LONGEST, 1)
    unit = unit.take()
    units = left // (4 * LONGEST)
    per_piece = PIECE // len(unit)
    packed.add(bits.take())
    packed.add(unit * per_piece, units // per_piece)
    packed.add(unit * (units % per_piece))
    left -= units * 4 * LONGEST
    while left:
        step = min(left, LONGEST)
        if step >= 3:
            fixed_match(bits, step, 1)
        else:
            fixed_symbol(bits, 0)
            step = 1
        left -= step
    at = 0
    for start, length, distance in sorted(repeats):
        for byte in tail[at:start]:
            fixed_symbol(bits, byte)
        assert tail[start:start + length] == tail[start - distance:start - distance + length]
        for offset in range(0, length, LONGEST):
            fixed_match(bits, min(LONGEST, length - offset), distance)
        at = start + length
    for byte in tail[at:]:
        fixed_symbol(bits, byte)
    fixed_symbol(bits, 256)
    bits.put(0, (8 - bits.count) % 8)
    packed.add(bits.take())
    return packed



# The records: each member's local header, its data, then the central
# directory and the end record, as the writer named by each form lays them.
DOS_TIME, DOS_DATE = (7 << 11) | (8 << 5) | 5, ((2024 - 1980) << 9) | (5 << 5) | 6  # 2024-05-06 07:08:10
FIXED_STAMP = 1714979290  # the same time, for 7-Zip's NTFS field
MARK = 0xFFFFFFFF


def zip64_field(*values):
    return struct.pack("<HH", 1, 8 * len(values)) + b"".join(struct.pack("<Q", value) for value in values)


def ntfs_times(stamp):
    """7-Zip's NTFS extra field: the modification time, no others (-mtc=off -mta=off)."""
    filetime = (stamp + 11644473600) * 10000000
    return struct.pack("<HHIHHQQQ", 0x000A, 32, 0, 1, 24, filetime, 0, 0)


def python_member(name, packed):
    """As Python's zipfile writes to a file it can seek in: ZIP64 sizes in
    both records once a size passes 2 GiB (forced for a streamed member)."""
    big = packed.size > 0x7FFFFFFF
    sizes = zip64_field(packed.size, packed.packed_size) if big else b""
    return dict(name=name, packed=packed, method=8, needed=45 if big else 20, made_by=3 << 8 | (45 if big else 20),
                external=0o600 << 16, local_sizes=(MARK, MARK) if big else None, local_extra=sizes,
                central_sizes=(MARK, MARK) if big else None, central_extra=sizes)


def seven_zip_member(name, packed, method):
    """As 7-Zip (p7zip 16.02, -mtc=off -mta=off) writes a file of mode 0644:
    the local header marks both sizes and gives them in its ZIP64 field,
    the directory record only the size past 4 GiB; then the NTFS times."""
    big = packed.size > MARK
    needed = 45 if big else (10 if method == 0 else 20)
    return dict(name=name, packed=packed, method=method, needed=needed, made_by=3 << 8 | 63,
                external=(0o100644 << 16) | 0x8020, local_sizes=(MARK, MARK) if big else None,
                local_extra=zip64_field(packed.size, packed.packed_size) if big else b"",
                central_sizes=(packed.packed_size, MARK) if big else None,
                central_extra=(zip64_field(packed.size) if big else b"") + ntfs_times(FIXED_STAMP))


def stored(data):
    packed = Packed(len(data), zlib.crc32(data))
    packed.add(data)
    return packed


def deflated(data, level):
    packer = zlib.compressobj(level, zlib.DEFLATED, -15)
    packed = Packed(len(data), zlib.crc32(data))
    packed.add(packer.compress(data) + packer.flush())
    return packed


def write_archive(path, members):
    """Writes `members` (python_member's or seven_zip_member's) in order."""
    central = bytearray()
    offset = 0
    with open(path, "wb") as out:
        for m in members:
            packed, name = m["packed"], m["name"].encode("utf-8")
            csize, size = m["local_sizes"] or (packed.packed_size, packed.size)
            local = struct.pack("<IHHHHHIIIHH", 0x04034B50, m["needed"], 0, m["method"], DOS_TIME, DOS_DATE, packed.crc,
                                csize, size, len(name), len(m["local_extra"])) + name + m["local_extra"]
            out.write(local)
            packed.write(out)
            csize, size = m["central_sizes"] or (packed.packed_size, packed.size)
            central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, m["made_by"], m["needed"], 0, m["method"],
                                   DOS_TIME, DOS_DATE, packed.crc, csize, size, len(name), len(m["central_extra"]), 0,
                                   0, 0, m["external"], offset) + name + m["central_extra"]
            offset += len(local) + packed.packed_size
        out.write(central)
        out.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members), len(central), offset, 0))
