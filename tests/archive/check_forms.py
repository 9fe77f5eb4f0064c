#!/usr/bin/python3
"""Holds the archives that streamed_zip.py writes against the real writers.

    check_forms.py FIXTURES

Packs the three members of 4 GiB and more with Python's zipfile and 7-Zip
(minutes of compression, which is why make test streams them instead) and
compares every field of every record with the streamed archives in
FIXTURES/large: they must agree in all but the packed sizes and the offsets
that follow from them, and the listings must agree. Run it by hand when
Python or 7-Zip changes; make test does not.
"""
import os
import struct
import sys
import tempfile
import zipfile

import make_fixtures
from make_fixtures import BIG_ZEROS, FIXED_STAMP, big_tail, far_repeats, info, run_7z

AFTER = b"after the big member\n"


def hole_then(folder, name, tail):
    """A file of BIG_ZEROS zeros (a hole: nothing is written) and `tail`."""
    path = os.path.join(folder, name)
    with open(path, "wb") as out:
        out.truncate(BIG_ZEROS)
        out.seek(BIG_ZEROS)
        out.write(tail)
    os.utime(path, (FIXED_STAMP, FIXED_STAMP))


def real_python(path):
    with zipfile.ZipFile(path, "w", compresslevel=1) as archive:
        with archive.open(info("zeros.bin", zipfile.ZIP_DEFLATED), "w", force_zip64=True) as member:
            zeros = bytes(1 << 20)
            for _ in range(BIG_ZEROS >> 20):
                member.write(zeros)
            member.write(big_tail())
        archive.writestr(info("after.txt", zipfile.ZIP_DEFLATED), AFTER)


def real_7z(path, name, tail, options, after):
    with tempfile.TemporaryDirectory() as source:
        hole_then(source, name, tail)
        items = [name]
        if after:
            with open(os.path.join(source, "after.txt"), "wb") as out:
                out.write(AFTER)
            os.utime(os.path.join(source, "after.txt"), (FIXED_STAMP, FIXED_STAMP))
            items.append("after.txt")
        run_7z(os.path.abspath(path), items, source, options)


def records(path):
    """Every record's fields, in the directory's order: each member's
    central record and its local header, then the end record. Packed sizes
    and offsets, which differ with the packer, are left out, in the ZIP64
    fields too; a size field's marker 0xFFFFFFFF stays."""
    with open(path, "rb") as archive:
        data = archive.read()
    packed = {member.compress_size for member in zipfile.ZipFile(path).infolist()}

    def extra(raw):
        raw = bytearray(raw)
        at = 0
        while at + 4 <= len(raw):
            tag, length = struct.unpack("<HH", raw[at:at + 4])
            for value in range(at + 4, at + 4 + length - 7, 8) if tag == 1 else ():
                if struct.unpack("<Q", raw[value:value + 8])[0] in packed:
                    raw[value:value + 8] = b"packed.."
            at += 4 + length
        return bytes(raw)

    def size(value):
        return value if value == 0xFFFFFFFF else "packed"

    end = data.rfind(b"PK\x05\x06")
    fields = struct.unpack("<IHHHHIIH", data[end:end + 22])
    out = []
    at = fields[6]
    for _ in range(fields[4]):
        c = struct.unpack("<IHHHHHHIIIHHHHHII", data[at:at + 46])
        name = data[at + 46:at + 46 + c[10]]
        out.append(("central", name, dict(made_by=c[1], needed=c[2], flags=c[3], method=c[4], time=c[5:7], crc=c[7],
                                          packed=size(c[8]), size=c[9], disk=c[13], internal=c[14], external=c[15],
                                          extra=extra(data[at + 46 + c[10]:at + 46 + c[10] + c[11]]),
                                          comment=data[at + 46 + c[10] + c[11]:at + 46 + c[10] + c[11] + c[12]])))
        header = c[16]
        local = struct.unpack("<IHHHHHIIIHH", data[header:header + 30])
        out.append(("local", data[header + 30:header + 30 + local[9]],
                    dict(needed=local[1], flags=local[2], method=local[3], time=local[4:6], crc=local[6],
                         packed=size(local[7]), size=local[8],
                         extra=extra(data[header + 30 + local[9]:header + 30 + local[9] + local[10]]))))
        at += 46 + c[10] + c[11] + c[12]
    out.append(("end", b"", dict(members=fields[3:5], comment=fields[7], zip64=data.find(b"PK\x06\x06") >= 0)))
    return out


def compare(real, streamed):
    """What differs between the two archives' records and listings."""
    found = []
    ours, theirs = records(streamed), records(real)
    if [r[:2] for r in ours] != [r[:2] for r in theirs]:
        return ["records %s, the writer's %s" % ([r[:2] for r in ours], [r[:2] for r in theirs])]
    for (kind, name, mine), (_, _, writers) in zip(ours, theirs):
        for field in mine:
            if mine[field] != writers[field]:
                found.append("%s %s %s: %r, the writer's %r" % (kind, name, field, mine[field], writers[field]))
    with open(streamed + ".tsv", encoding="utf-8") as mine, open(real + ".tsv", encoding="utf-8") as writers:
        if sorted(mine) != sorted(writers):
            found.append("the listings differ")
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_forms.py FIXTURES")
    large = os.path.join(sys.argv[1], "large")
    block, copies = 48 << 10, 3
    makers = {
        "py-zip64-4g.zip": real_python,
        "7z-zip64-4g.zip": lambda path: real_7z(path, "zeros.bin", big_tail(), ["-mm=Deflate", "-mx=1"], True),
        "7z-deflate64-4g.zip": lambda path: real_7z(path, "zeros-then-words.bin", far_repeats(block, copies, 13),
                                                    ["-mm=Deflate64", "-mx=1"], False),
    }
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        for name, make in makers.items():
            real = os.path.join(folder, name)
            make(real)
            listing = make_fixtures.Listing()
            for member in zipfile.ZipFile(real).infolist():
                listing.add_sized(member.filename, member.file_size, member.CRC)
            listing.save(real)
            found = compare(real, os.path.join(large, name))
            print("%s: %s" % (name, "; ".join(found) if found else "as the writer lays it out"))
            failed = failed or bool(found)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
