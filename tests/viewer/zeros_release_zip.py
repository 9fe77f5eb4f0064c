#!/usr/bin/python3
"""A release ZIP whose unlisted members take long to check.

    zeros_release_zip.py RELEASE_FOLDER OUT_ZIP

Packs the stamped release in RELEASE_FOLDER (its filecrc.txt and the files
it lists) at the archive's root, and beside them six members of 3.9 GB of
zeros each, with the records Python's zipfile writes for them: 22 MB on
disk, but a reader that checks where each stream ends inflates 23 GB. The
zeros are packed once, as tests/archive/streamed_zip.py packs them, and
their CRC-32 is one piece's combined by zlib (reading them all would take
as long as the check). Made as OUT_ZIP.part, then put in place.
"""
import ctypes
import os
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "archive"))
import streamed_zip  # noqa: E402


def zeros_crc(count):
    combine = ctypes.CDLL("libz.so.1").crc32_combine64
    combine.restype = ctypes.c_ulong
    combine.argtypes = [ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int64]
    piece = zlib.crc32(bytes(streamed_zip.PIECE))
    crc = 0
    for _ in range(count // streamed_zip.PIECE):
        crc = combine(crc, piece, streamed_zip.PIECE)
    return zlib.crc32(bytes(count % streamed_zip.PIECE), crc)


streamed_zip.zeros_crc = zeros_crc

release, out = sys.argv[1], sys.argv[2]
members = []
for name in sorted(os.listdir(release)):
    with open(os.path.join(release, name), "rb") as f:
        members.append(streamed_zip.python_member(name, streamed_zip.deflated(f.read(), 6)))
zeros = 232 * streamed_zip.PIECE
for index in range(6):
    packed = streamed_zip.deflated_zeros_then(zeros, b"end of %d" % index, level=6)
    members.append(streamed_zip.python_member("zeros-%d.bin" % index, packed))
streamed_zip.write_archive(out + ".part", members)
os.replace(out + ".part", out)
