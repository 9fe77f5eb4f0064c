#!/usr/bin/python3
"""Makes the ZIP archives that the archive tests and the archive fuzzer read.

    make_fixtures.py FOLDER [--small]

FOLDER/small holds archives of a few members (the fuzzer's seeds as well),
FOLDER/large the ZIP64 ones: a member of 4 GiB and more, and more than 65,535
members, and a member of 32 MiB of zeros (left out with --small). They come
from Python's zipfile, from 7-Zip (7z), and from a few lines of our own that
write every ZIP64 record even for small members; the three members of 4 GiB
and more are streamed by streamed_zip.py with the records that zipfile and
7-Zip write for them, as compressing them would take minutes. Beside each NAME.zip, NAME.zip.tsv lists what the writer was
given, one member a line: the name (UTF-8, '/' between folders, a trailing
'/' for a directory), its length and its CRC-32 (taken here, by zlib).

Archives that this version of the scripts made are kept: a stamp named after
the hash of this script and streamed_zip.py marks each finished folder.
"""
import fcntl
import hashlib
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

import streamed_zip

FIXED_TIME = (2024, 5, 6, 7, 8, 10)
FIXED_STAMP = streamed_zip.FIXED_STAMP  # 2024-05-06 07:08:10 UTC, the time 7-Zip is given
GIB = 1 << 30
BIG_ZEROS = 4 * GIB  # the big member: this many zero bytes, then the tail
MANY = 70000


def pattern(length, seed=7):
    """Bytes that deflate well but not to nothing."""
    return bytes((i * 131 + seed + (i >> 9)) & 0xFF for i in range(length))


def big_tail():
    return pattern(4096, seed=3)


class Listing:
    """What a writer was given: the lines of NAME.zip.tsv."""

    def __init__(self):
        self.lines = []

    def add(self, name, data=b""):
        self.lines.append("%s\t%d\t%d\n" % (name, len(data), zlib.crc32(data)))

    def add_sized(self, name, size, crc):
        self.lines.append("%s\t%d\t%d\n" % (name, size, crc))

    def save(self, path):
        with open(path + ".tsv", "w", encoding="utf-8", newline="") as out:
            out.writelines(self.lines)


def info(name, method):
    member = zipfile.ZipInfo(name, FIXED_TIME)
    member.compress_type = method
    if name.endswith("/"):
        member.external_attr = 0o40755 << 16 | 0x10
    return member


class Cp936Info(zipfile.ZipInfo):
    """A member whose name is stored in code page 936 without the UTF-8
    flag, as a Chinese Windows writes names (made on "FAT", host 0)."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.create_system = 0

    def _encodeFilenameFlags(self):
        return self.filename.encode("cp936"), self.flag_bits


class Unseekable(io.RawIOBase):
    """An output that cannot seek back: zipfile then writes each member's
    sizes and CRC in a data descriptor after its data."""

    def __init__(self, target):
        self.target = target

    def writable(self):
        return True

    def write(self, data):
        return self.target.write(data)

    def flush(self):
        self.target.flush()


def write_python(path, members, comment=b"", member_class=zipfile.ZipInfo):
    listing = Listing()
    with zipfile.ZipFile(path, "w") as archive:
        archive.comment = comment
        for name, method, data in members:
            member = member_class(name, FIXED_TIME)
            member.compress_type = method
            if name.endswith("/"):
                member.external_attr = 0o40755 << 16 | 0x10
            archive.writestr(member, data)
            listing.add(name, data)
    listing.save(path)


def write_python_descriptors(path, members):
    listing = Listing()
    with open(path, "wb") as raw, zipfile.ZipFile(Unseekable(raw), "w") as archive:
        for name, method, data in members:
            archive.writestr(info(name, method), data)
            listing.add(name, data)
    listing.save(path)


def run_7z(archive, items, cwd, options, locale="C.UTF-8"):
    env = dict(os.environ, LANG=locale, LC_ALL=locale)
    subprocess.run(["7z", "a", "-tzip", "-bd", "-mtc=off", "-mta=off"] + options + [archive] + items, cwd=cwd,
                   env=env, check=True, stdout=subprocess.DEVNULL)


def write_7z(path, members, options, locale="C.UTF-8", encode=os.fsencode):
    """7-Zip over files made from `members` (name, data; a name ending in '/'
    is a folder). `encode` gives each name's bytes on disk."""
    listing = Listing()
    with tempfile.TemporaryDirectory() as source:
        top = set()
        for name, data in members:
            on_disk = os.path.join(os.fsencode(source), encode(name.rstrip("/")))
            if name.endswith("/"):
                os.makedirs(on_disk, exist_ok=True)
            else:
                with open(on_disk, "wb") as out:
                    out.write(data)
            top.add(encode(name.split("/")[0]))
            listing.add(name, data if not name.endswith("/") else b"")
        for folder, dirs, files in os.walk(os.fsencode(source)):
            for item in dirs + files:
                os.utime(os.path.join(folder, item), (FIXED_STAMP, FIXED_STAMP))
        run_7z(os.path.abspath(path), sorted(os.fsdecode(item) for item in top), source, options, locale)
    listing.save(path)


def zip64_extra(*values):
    return struct.pack("<HH", 1, 8 * len(values)) + b"".join(struct.pack("<Q", value) for value in values)


def write_zip64_forms(path, members):
    """Every ZIP64 record for small members: the ZIP64 extra field in the
    local and central headers with all three 32-bit fields set to 0xFFFFFFFF,
    a ZIP64 data descriptor after a deflated member, the ZIP64 end record and
    its locator, and an end record whose fields all send the reader there."""
    listing = Listing()
    out = bytearray()
    central = bytearray()
    dos_time, dos_date = (7 << 11) | (8 << 5) | 5, ((2024 - 1980) << 9) | (5 << 5) | 6
    for name, method, data in members:
        encoded = name.encode("utf-8")
        crc = zlib.crc32(data)
        packed = deflated(data) if method == zipfile.ZIP_DEFLATED else data
        flags = 0x0800 | (0x0008 if method == zipfile.ZIP_DEFLATED else 0)
        offset = len(out)
        if flags & 0x0008:  # sizes and CRC follow the data
            local_extra = zip64_extra(0, 0)
            out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, flags, method, dos_time, dos_date, 0, 0xFFFFFFFF,
                               0xFFFFFFFF, len(encoded), len(local_extra)) + encoded + local_extra + packed
            out += struct.pack("<IIQQ", 0x08074B50, crc, len(packed), len(data))
        else:
            local_extra = zip64_extra(len(data), len(packed))
            out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, flags, method, dos_time, dos_date, crc, 0xFFFFFFFF,
                               0xFFFFFFFF, len(encoded), len(local_extra)) + encoded + local_extra + packed
        extra = zip64_extra(len(data), len(packed), offset)
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 45, 45, flags, method, dos_time, dos_date, crc,
                               0xFFFFFFFF, 0xFFFFFFFF, len(encoded), len(extra), 0, 0, 0, 0,
                               0xFFFFFFFF) + encoded + extra
        listing.add(name, data)
    directory_offset = len(out)
    out += central
    zip64_end = len(out)
    out += struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, len(members), len(members), len(central),
                       directory_offset)
    out += struct.pack("<IIQI", 0x07064B50, 0, zip64_end, 1)
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    with open(path, "wb") as archive:
        archive.write(out)
    listing.save(path)


def deflated(data):
    packer = zlib.compressobj(6, zlib.DEFLATED, -15)
    return packer.compress(data) + packer.flush()


def raw_member(name, data, method=zipfile.ZIP_DEFLATED, flags=0, made_by=20, extra=b"", local=None,
               descriptor=None):
    """One member for raw_zip: `name` in bytes as stored; `local` holds the
    local header's fields where they are to differ from the directory's
    (name, flags, method, crc, packed, size, extra); `descriptor` is a layout
    ("sig4", "sig8", "plain4", "plain8") or the bytes to write after the data,
    and sets the descriptor flag unless `flags` says otherwise."""
    packed = deflated(data) if method == zipfile.ZIP_DEFLATED else data
    if descriptor is not None and flags == 0:
        flags = 0x0008
    return dict(name=name, data=data, packed=packed, method=method, flags=flags, made_by=made_by, extra=extra,
                local=local or {}, descriptor=descriptor)


def descriptor_bytes(layout, crc, packed, size):
    width = "Q" if layout.endswith("8") else "I"
    body = struct.pack("<I" + width + width, crc, packed, size)
    return struct.pack("<I", 0x08074B50) + body if layout.startswith("sig") else body


def raw_zip(members, prefix=b"", padding=0):
    """An archive of raw_member()s, written byte by byte: what no writer
    makes on purpose (records that disagree) and what only some writers
    make. `prefix` stands in front without the offsets counting it;
    `padding` zero bytes follow the end record."""
    dos_time, dos_date = (7 << 11) | (8 << 5) | 5, ((2024 - 1980) << 9) | (5 << 5) | 6
    out = bytearray()
    central = bytearray()
    for m in members:
        local = m["local"]
        crc = zlib.crc32(m["data"])
        if m["descriptor"] is not None and "crc" not in local:
            local = dict(dict(crc=0, packed=0, size=0), **local)
        name = local.get("name", m["name"])
        extra = local.get("extra", m["extra"])
        offset = len(out)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, local.get("flags", m["flags"]),
                           local.get("method", m["method"]), dos_time, dos_date, local.get("crc", crc),
                           local.get("packed", len(m["packed"])), local.get("size", len(m["data"])), len(name),
                           len(extra)) + name + extra + m["packed"]
        if isinstance(m["descriptor"], str):
            out += descriptor_bytes(m["descriptor"], crc, len(m["packed"]), len(m["data"]))
        elif m["descriptor"] is not None:
            out += m["descriptor"]
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, m["made_by"], 20, m["flags"], m["method"], dos_time,
                               dos_date, crc, len(m["packed"]), len(m["data"]), len(m["name"]), len(m["extra"]), 0,
                               0, 0, 0, offset) + m["name"] + m["extra"]
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members), len(central), len(out), 0)
    return prefix + bytes(out) + bytes(central) + end + bytes(padding)


def unicode_path(name, stored):
    """A version-1 Unicode Path block (0x7075) for `stored` bytes."""
    body = struct.pack("<BI", 1, zlib.crc32(stored)) + name.encode("utf-8")
    return struct.pack("<HH", 0x7075, len(body)) + body


STRICT_TEXT = "Quillfen strict fixture\r\n".encode("ascii") * 20
STRICT_OTHER = pattern(3000, seed=5)


def strict_pair(**first):
    """app.dll (deflated, changed as `first` says) and core.dll (stored)."""
    return [raw_member(b"app.dll", STRICT_TEXT, **first), raw_member(b"core.dll", STRICT_OTHER, zipfile.ZIP_STORED)]


# Archives whose records disagree (refused) and archives that only some
# writers make (read): name, members, and what raw_zip takes besides.
STRICT_CASES = [
    # Refused: a local header that disagrees with the directory.
    ("local-name", strict_pair(local=dict(name=b"evil.dll")), {}),
    ("local-name-empty", strict_pair(local=dict(name=b"")), {}),
    ("local-flags", strict_pair(local=dict(flags=0x0800)), {}),
    ("local-method", strict_pair(local=dict(method=0)), {}),
    ("local-crc", strict_pair(local=dict(crc=0x12345678)), {}),
    ("local-packed-size", strict_pair(local=dict(packed=7)), {}),
    ("local-size", strict_pair(local=dict(size=len(STRICT_TEXT) + 1)), {}),
    ("local-zip64-size", strict_pair(local=dict(size=0xFFFFFFFF, packed=0xFFFFFFFF,
                                                extra=zip64_extra(len(STRICT_TEXT) - 1, len(deflated(STRICT_TEXT))))), {}),
    ("local-extra-malformed", strict_pair(local=dict(extra=struct.pack("<HH", 0x5455, 9) + b"\0" * 5)), {}),
    ("descriptor-missing", strict_pair(flags=0x0008), {}),
    ("descriptor-differs", strict_pair(descriptor=descriptor_bytes("sig4", 0x12345678, 0, 0)), {}),
    ("descriptor-local-crc", strict_pair(descriptor="sig4", local=dict(crc=0x12345678, packed=0, size=0)), {}),
    ("name-nul", [raw_member(b"app\0.dll", STRICT_TEXT), raw_member(b"core.dll", STRICT_OTHER)], {}),
    ("name-control", [raw_member(b"app\x1b.dll", STRICT_TEXT), raw_member(b"core.dll", STRICT_OTHER)], {}),
    ("bytes-in-front", strict_pair(), dict(prefix=b"MZ" + bytes(510))),
    # Read: honest forms of some writers.
    ("ok-descriptor-plain4", strict_pair(descriptor="plain4"), {}),
    ("ok-descriptor-sig8", strict_pair(descriptor="sig8"), {}),
    ("ok-descriptor-true-values", strict_pair(descriptor="sig4", local=dict(crc=zlib.crc32(STRICT_TEXT))), {}),
    ("ok-padded", strict_pair(), dict(padding=10240 - 300)),
    ("ok-unix-utf8-name", [raw_member("发布/说明.txt".encode("utf-8"), STRICT_TEXT, made_by=0x031E)], {}),
    ("ok-unicode-path", [raw_member("旧名.txt".encode("cp936"), STRICT_TEXT,
                                    extra=unicode_path("新名 ✓.txt", "旧名.txt".encode("cp936")))], {}),
    ("ok-unicode-path-stale", [raw_member("旧名.txt".encode("cp936"), STRICT_TEXT,
                                          extra=unicode_path("新名.txt", b"renamed.txt"))], {}),
]


def extractor_verdicts(path):
    """What 7-Zip, Info-ZIP's unzip and Python's zipfile say of an archive:
    "ok" or the first words of their complaint."""
    def tool(command):
        run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=dict(os.environ, LC_ALL="C"))
        if run.returncode == 0:
            return "ok"
        lines = [line for line in run.stdout.decode("utf-8", "replace").splitlines() if line.strip()]
        return "exit %d: %s" % (run.returncode, (lines[-1] if lines else "").strip()[:70])
    try:
        with zipfile.ZipFile(path) as archive:
            bad = archive.testzip()
            names = archive.namelist()
            with tempfile.TemporaryDirectory() as target:
                archive.extractall(target)
        python = "ok (%s)" % ", ".join(names) if bad is None else "bad member " + bad
    except Exception as error:  # zipfile's verdict, whatever it raises
        python = "%s: %s" % (type(error).__name__, str(error)[:70])
    return [tool(["7z", "t", "-bd", path]), tool(["unzip", "-tqq", path]), python]


def make_strict(folder):
    """STRICT_CASES: the refused ones in FOLDER/inconsistent (not seeds, and
    7-Zip passes some of them), the honest ones beside the other fixtures.
    verdicts.tsv in FOLDER/inconsistent gives what real extractors say of
    each; the honest ones must pass all three."""
    refused = os.path.join(folder, "inconsistent")
    os.makedirs(refused, exist_ok=True)
    lines = []
    for name, members, options in STRICT_CASES:
        path = os.path.join(folder if name.startswith("ok-") else refused, name + ".zip")
        with open(path, "wb") as out:
            out.write(raw_zip(members, **options))
        verdicts = extractor_verdicts(path)
        lines.append("\t".join([name] + verdicts) + "\n")
        if name.startswith("ok-") and not all(verdict.startswith("ok") for verdict in verdicts):
            sys.exit("%s: an honest archive that an extractor refuses: %s" % (name, verdicts))
    with open(os.path.join(refused, "verdicts.tsv"), "w", encoding="utf-8") as out:
        out.writelines(lines)


def make_small(folder):
    text = "Quillfen 发布说明\r\n".encode("utf-8") * 40
    write_python(os.path.join(folder, "py-mixed.zip"), [
        ("readme.txt", zipfile.ZIP_STORED, b"Quillfen fixture\r\n" * 3),
        ("data/", zipfile.ZIP_STORED, b""),
        ("data/table.bin", zipfile.ZIP_DEFLATED, pattern(200000)),
        ("说明.txt", zipfile.ZIP_DEFLATED, text),
        ("empty.txt", zipfile.ZIP_STORED, b""),
    ], comment="made by make_fixtures.py: a comment, \"PK\" in it".encode("ascii"))
    write_python_descriptors(os.path.join(folder, "py-descriptor.zip"), [
        ("stream/one.txt", zipfile.ZIP_DEFLATED, text),
        ("stream/two.bin", zipfile.ZIP_STORED, pattern(3000)),
        ("流.txt", zipfile.ZIP_DEFLATED, pattern(5000, seed=1)),
    ])
    write_python(os.path.join(folder, "py-cp936.zip"), [
        ("中文 发布.txt", zipfile.ZIP_DEFLATED, text),
        ("目录/", zipfile.ZIP_STORED, b""),
        ("目录/文件.txt", zipfile.ZIP_STORED, b"cp936\r\n"),
    ], member_class=Cp936Info)
    write_7z(os.path.join(folder, "7z-utf8.zip"), [
        ("发布说明.txt", text),
        ("子目录/", b""),
        ("子目录/数据.bin", pattern(100000)),
        ("plain.txt", b"plain\n" * 100),
    ], ["-mm=Deflate", "-mx=5", "-mcu=on"])
    # Under the C locale 7-Zip takes names as the bytes they are on disk and
    # stores them so, unmarked: here code page 936, as a Chinese Windows'
    # 7-Zip does with -mcu=off.
    write_7z(os.path.join(folder, "7z-oem.zip"), [
        ("中文 发布.txt", text),
        ("文件夹/", b""),  # (7-Zip marks a name whose bytes happen to be UTF-8 as UTF-8)
        ("文件夹/数据.bin", pattern(2000)),
    ], ["-mm=Deflate", "-mx=5", "-mcu=off"], locale="C", encode=lambda name: name.encode("cp936"))
    write_7z(os.path.join(folder, "7z-stored.zip"), [
        ("a.txt", b"stored by 7-Zip\n"),
        ("b.bin", pattern(10000)),
        ("empty.txt", b""),
        ("d/", b""),
    ], ["-mx=0", "-mcu=on"])
    write_zip64_forms(os.path.join(folder, "zip64-forms.zip"), [
        ("z64/stored.txt", zipfile.ZIP_STORED, b"every ZIP64 record\n"),
        ("z64/deflated.bin", zipfile.ZIP_DEFLATED, pattern(20000)),
    ])
    make_strict(folder)
    make_deflate64_small(folder)


def big_archive(path, members):
    """An archive of streamed_zip's members, and its listing."""
    listing = Listing()
    for name, member in members:
        listing.add_sized(name, member["packed"].size, member["packed"].crc)
    streamed_zip.write_archive(path, [member for _, member in members])
    listing.save(path)


def make_large(folder):
    # The members of 4 GiB and more: streamed (streamed_zip.py), with the
    # records that Python's zipfile and 7-Zip write for them.
    after = b"after the big member\n"
    zeros = streamed_zip.deflated_zeros_then(BIG_ZEROS, big_tail())
    big_archive(os.path.join(folder, "py-zip64-4g.zip"), [
        ("zeros.bin", streamed_zip.python_member("zeros.bin", zeros)),
        ("after.txt", streamed_zip.python_member("after.txt", streamed_zip.deflated(after, 1))),
    ])
    big_archive(os.path.join(folder, "7z-zip64-4g.zip"), [
        ("after.txt", streamed_zip.seven_zip_member("after.txt", streamed_zip.stored(after), 0)),
        ("zeros.bin", streamed_zip.seven_zip_member("zeros.bin", zeros, 8)),
    ])

    # A member that inflates to 32 MiB: the tests record it as smaller.
    write_python(os.path.join(folder, "py-zeros.zip"), [("zeros-32m.bin", zipfile.ZIP_DEFLATED, bytes(32 << 20))])

    many = [("many/%05d.txt" % i, ("member %d\n" % i).encode("ascii") * (1 + i % 7)) for i in range(MANY)]
    path = os.path.join(folder, "py-many.zip")
    write_python(path, [(name, zipfile.ZIP_DEFLATED if i % 2 else zipfile.ZIP_STORED, data)
                        for i, (name, data) in enumerate(many)])
    write_7z(os.path.join(folder, "7z-many.zip"), [("many/", b"")] + many, ["-mm=Deflate", "-mx=1"])
    make_deflate64_large(folder)


WINDOWS_MODULES = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"
DEFLATE64_MODULES = ["shell32.dll", "comctl32.dll", "kernelbase.dll", "ntdll.dll", "user32.dll", "notepad.exe"]


def words(length, seed):
    """Text of words picked pseudo-randomly: it packs, but no stretch of it
    comes back, so any long match is one that the caller put there."""
    vocabulary = ("release module checksum 发布 folder archive window stream manifest 校验 build "
                  "version quillfen table header member 文件 data block").split()
    out = bytearray()
    state = seed
    while len(out) < length:
        state = (state * 6364136223846793005 + 1442695040888963407) & (2**64 - 1)
        out += vocabulary[(state >> 33) % len(vocabulary)].encode("utf-8")
        out += b"\r\n" if (state >> 20) % 9 == 0 else b" "
    return bytes(out[:length])


def far_repeats(block, copies, seed):
    """`block` bytes of words, then copies of it each with a line of its own
    in front: matches as long as the block, reaching back more than 32 KiB."""
    first = words(block, seed)
    return first + b"".join(b"copy %d\r\n" % i + first for i in range(copies))


def make_deflate64_small(folder):
    """A small archive that 7-Zip packs with Deflate64: a seed for the fuzzer
    and the decoder's first real stream."""
    write_7z(os.path.join(folder, "7z-deflate64.zip"), [
        ("远/", b""),
        ("远/far.txt", far_repeats(36 << 10, 2, seed=5)),
        ("short.txt", b"Deflate64\n" * 30),
    ], ["-mm=Deflate64", "-mx=9", "-mcu=on"])


def make_deflate64_large(folder):
    """Windows modules and text with far repeats, packed by 7-Zip with
    Deflate64; and a member of more than 4 GiB."""
    members = [("modules/", b"")] + [("modules/" + name, open(os.path.join(WINDOWS_MODULES, name), "rb").read())
               for name in DEFLATE64_MODULES]
    members.append(("repeats.txt", far_repeats(48 << 10, 40, seed=11)))
    write_7z(os.path.join(folder, "7z-deflate64.zip"), members, ["-mm=Deflate64", "-mx=5", "-mcu=on"])

    # A ZIP64 member over 4 GiB: zeros, then words and their far copies.
    block, copies = 48 << 10, 3
    tail = far_repeats(block, copies, seed=13)
    line = len(b"copy 0\r\n")
    repeats = [(block + i * (line + block) + line, block, line + block) for i in range(copies)]
    packed = streamed_zip.deflate64_zeros_then(BIG_ZEROS, tail, repeats)
    big_archive(os.path.join(folder, "7z-deflate64-4g.zip"), [
        ("zeros-then-words.bin", streamed_zip.seven_zip_member("zeros-then-words.bin", packed, 9)),
    ])


def build(folder, maker, stamp):
    # Made beside the folder and moved into place when whole, under a lock:
    # two test runs that share the folder (a work tree's link to another's)
    # wait for each other instead of writing over each other's archives.
    os.makedirs(os.path.dirname(os.path.abspath(folder)), exist_ok=True)
    with open(os.path.abspath(folder) + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.exists(os.path.join(folder, stamp)):
            return
        partial = folder + ".partial"
        shutil.rmtree(partial, ignore_errors=True)
        os.makedirs(partial)
        maker(partial)
        for name in sorted(os.listdir(partial)):
            if name.endswith(".zip"):  # every archive must pass 7-Zip's own test
                subprocess.run(["7z", "t", "-bd", name], cwd=partial, check=True, stdout=subprocess.DEVNULL)
        open(os.path.join(partial, stamp), "w").close()
        shutil.rmtree(folder, ignore_errors=True)
        os.rename(partial, folder)


def main():
    if len(sys.argv) < 2 or sys.argv[2:] not in ([], ["--small"]):
        sys.exit("usage: make_fixtures.py FOLDER [--small]")
    digest = hashlib.sha256()
    for script in (__file__, streamed_zip.__file__):
        with open(script, "rb") as source:
            digest.update(source.read())
    stamp = ".made-" + digest.hexdigest()[:16]
    build(os.path.join(sys.argv[1], "small"), make_small, stamp)
    if "--small" not in sys.argv:
        build(os.path.join(sys.argv[1], "large"), make_large, stamp)


if __name__ == "__main__":
    main()
