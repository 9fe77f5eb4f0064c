#!/usr/bin/python3
"""Release archives for the tests of `filecrc verify RELEASE.zip`.

    release_zips.py RELEASE_FOLDER OUT_FOLDER [PACKABLE_RELEASE_FOLDER]

RELEASE_FOLDER holds a stamped release (its filecrc.txt and the files it
lists); PACKABLE_RELEASE_FOLDER, when given, another whose files pack well,
for the writers that store a file that would not shrink. Writes into
OUT_FOLDER the archives that the tests verify, each the release packed in
another way, by Python's zipfile, 7-Zip (deflate, stored, Deflate64) and the
writers release pipelines use (Info-ZIP's zip and bsdtar, to a file and to a
pipe, Java's jar), or packed and then damaged or made inconsistent; then the
file "done".
"""
import os
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

release, out = sys.argv[1], sys.argv[2]
packable = sys.argv[3] if len(sys.argv) > 3 else None
top = os.path.basename(os.path.normpath(release))
names = sorted(os.listdir(release))


def read(name):
    with open(os.path.join(release, name), "rb") as f:
        return f.read()


def pack(zip_name, members, method=zipfile.ZIP_DEFLATED, **options):
    """members: (name inside the archive, bytes) pairs."""
    with zipfile.ZipFile(os.path.join(out, zip_name), "w", method, **options) as z:
        for name, data in members:
            z.writestr(name, data)


def release_members(folder=top + "/"):
    return [(folder + name, read(name)) for name in names]


def seven_zip(zip_name, *options, inside=False):
    target = os.path.join(os.path.abspath(out), zip_name)
    source = "." if inside else top
    cwd = release if inside else os.path.dirname(os.path.abspath(release))
    subprocess.run(["7z", "a", "-tzip", *options, target, source], cwd=cwd, check=True, stdout=subprocess.DEVNULL)


def seven_zip_deflate64(zip_name, folder):
    """7-Zip with -mm=Deflate64 (as Explorer packs releases of 2 GiB and
    more); every module must come out as method 9."""
    target = os.path.join(os.path.abspath(out), zip_name)
    folder = os.path.abspath(folder)
    subprocess.run(["7z", "a", "-tzip", "-mm=Deflate64", "-mcu=on", target, os.path.basename(folder)],
                   cwd=os.path.dirname(folder), check=True, stdout=subprocess.DEVNULL)
    with zipfile.ZipFile(target) as z:
        methods = {i.filename: i.compress_type for i in z.infolist() if i.file_size and i.filename.endswith(".dll")}
    if not methods or set(methods.values()) != {9}:
        sys.exit("7-Zip did not pack every module with Deflate64: %r" % methods)


def patch_crc(zip_name, member):
    """Gives `member` another CRC-32 in both its local and central records."""
    path = os.path.join(out, zip_name)
    with zipfile.ZipFile(path) as z:
        info = z.getinfo(member)
    data = bytearray(open(path, "rb").read())
    wrong = struct.pack("<I", info.CRC ^ 0x5A5A5A5A)
    data[info.header_offset + 14:info.header_offset + 18] = wrong
    at = data.find(b"PK\x01\x02")
    while at >= 0:
        name_length = struct.unpack_from("<H", data, at + 28)[0]
        if data[at + 46:at + 46 + name_length] == member.encode():
            data[at + 16:at + 20] = wrong
        at = data.find(b"PK\x01\x02", at + 4)
    open(path, "wb").write(data)


class OemNames(zipfile.ZipInfo):
    """A name stored in code page 936 without the UTF-8 mark, as Chinese tools of old wrote them."""

    def _encodeFilenameFlags(self):
        return self.filename.encode("cp936"), self.flag_bits & ~0x800


def host_writer(zip_name, command, to_pipe=False, locale="C.UTF-8"):
    """Packs the release's folder with a writer of the host, run beside it;
    with `to_pipe` the writer's standard output is the archive."""
    target = os.path.join(os.path.abspath(out), zip_name)
    env = dict(os.environ, LANG=locale, LC_ALL=locale)
    writer = subprocess.Popen([part.replace("OUT", target) for part in command], env=env,
                              cwd=os.path.dirname(os.path.abspath(release)), stdout=subprocess.PIPE)
    packed = writer.stdout.read()  # a pipe: the writer cannot seek back
    if writer.wait() != 0:
        sys.exit("%s failed" % command[0])
    if to_pipe:
        open(target, "wb").write(packed)


def rewrite(zip_name, change):
    path = os.path.join(out, zip_name)
    data = open(path, "rb").read()
    open(path, "wb").write(change(data))


def patch_local_crc(zip_name, member):
    """Gives `member` another CRC-32 in its local header only."""
    with zipfile.ZipFile(os.path.join(out, zip_name)) as z:
        at = z.getinfo(member).header_offset + 14
    rewrite(zip_name, lambda data: data[:at] + b"\x78\x56\x34\x12" + data[at + 4:])


os.makedirs(out, exist_ok=True)

# What release pipelines pack with, each writer as it is used.
host_writer("zip-file.zip", ["zip", "-q", "-r", "-X", "OUT", top])
host_writer("zip-file-c-locale.zip", ["zip", "-q", "-r", "-X", "OUT", top], locale="C")
host_writer("zip-pipe.zip", ["zip", "-q", "-r", "-X", "-", top], to_pipe=True)
host_writer("bsdtar-file.zip", ["bsdtar", "--format", "zip", "-cf", "OUT", top])
host_writer("bsdtar-pipe.zip", ["bsdtar", "--format", "zip", "-cf", "-", top], to_pipe=True)
host_writer("jar.zip", ["jar", "--create", "--no-manifest", "--file", "OUT", top])

# Good archives, each packed differently.
seven_zip("7z-utf8-top-folder.zip", "-mcu=on")
seven_zip("7z-stored-root.zip", "-mx=0", "-mcu=on", inside=True)
if packable:
    seven_zip_deflate64("7z-deflate64.zip", packable)
with zipfile.ZipFile(os.path.join(out, "py-zip64.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in release_members():
        with z.open(name, "w", force_zip64=True) as member:
            member.write(data)


class Unseekable:
    """A stream zipfile cannot seek back in: it writes data descriptors."""

    def __init__(self, f):
        self.f = f

    def write(self, b):
        return self.f.write(b)

    def flush(self):
        self.f.flush()

    def tell(self):
        raise OSError("unseekable")


with open(os.path.join(out, "py-descriptors.zip"), "wb") as raw:
    with zipfile.ZipFile(Unseekable(raw), "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in release_members():
            with z.open(name, "w") as member:
                member.write(data)

with zipfile.ZipFile(os.path.join(out, "py-oem-names.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in release_members():
        info = OemNames(name)
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, data)

# What verification must find: a changed, a missing and a new file, and a
# file in a deeper folder that does not count.
members = [(n, b"123456780" if n.endswith("app.dll") else d) for n, d in release_members() if not n.endswith("empty.dll")]
members += [(top + "/extra.dll", b"new"), (top + "/sub/deep.dll", b"deep"), (top + "/sub/", b"")]
pack("changed-missing-new.zip", members)

# Members the archive itself shows to be unusable.
pack("damaged.zip", release_members(), zipfile.ZIP_STORED)
patch_crc("damaged.zip", top + "/app.dll")
with zipfile.ZipFile(os.path.join(out, "bzip2.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in release_members():
        z.writestr(name, data, compress_type=zipfile.ZIP_BZIP2 if name.endswith("app.dll") else zipfile.ZIP_DEFLATED)
# 7-Zip encrypts what it adds with a password: the whole release, or one file added last.
for zip_name, files in (("encrypted.zip", [top]), ("one-encrypted.zip", [top + "/app.dll"])):
    target = os.path.abspath(os.path.join(out, zip_name))
    if zip_name == "one-encrypted.zip":
        subprocess.run(["7z", "a", "-tzip", "-mcu=on", target, top, "-x!" + top + "/app.dll"],
                       cwd=os.path.dirname(os.path.abspath(release)), check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["7z", "a", "-tzip", "-pSECRET", "-mcu=on", target, *files],
                   cwd=os.path.dirname(os.path.abspath(release)), check=True, stdout=subprocess.DEVNULL)

# A name two members of the folder carry: listed, and (twice new) not.
pack("duplicate-listed.zip", release_members() + [(top + "/APP.dll", b"another app.dll")])
pack("duplicate-unlisted.zip", release_members() + [(top + "/extra.dll", b"one"), (top + "/extra.dll", b"two")])

# Archives that cannot be used at all.
pack("no-manifest.zip", [m for m in release_members() if not m[0].endswith("filecrc.txt")])
pack("deep-manifest.zip", release_members("outer/" + top + "/"))
pack("two-manifests.zip", release_members() + [("filecrc.txt", read("filecrc.txt"))])
whole = open(os.path.join(out, "7z-utf8-top-folder.zip"), "rb").read()
open(os.path.join(out, "cut-short.zip"), "wb").write(whole[:len(whole) - 30])
open(os.path.join(out, "not-a-zip.zip"), "wb").write(b"This is a text file, not an archive.\r\n" * 20)

# Records that disagree: two archives in one, depending on the reader.
pack("local-crc.zip", release_members())
patch_local_crc("local-crc.zip", top + "/app.dll")
pack("name-nul.zip", release_members() + [(top + "/aX.dll", b"x")])
rewrite("name-nul.zip", lambda data: data.replace((top + "/aX.dll").encode(), (top + "/a\0.dll").encode()))
shutil.copy(os.path.join(out, "7z-stored-root.zip"), os.path.join(out, "bytes-in-front.zip"))
rewrite("bytes-in-front.zip", lambda data: b"MZ" + bytes(1022) + data)

# Archives that readers read differently: bytes no record explains, and
# names that some reader writes onto a listed file.
def raw_zip(zip_name, members):
    """members: (name, bytes, deflate, packed_tail, after) written byte by
    byte: `packed_tail` follows the deflate stream inside the packed size,
    `after` follows the member outside any record."""
    local, central = bytearray(), bytearray()
    for name, data, deflate, packed_tail, after in members:
        packer = zlib.compressobj(6, zlib.DEFLATED, -15)
        packed = (packer.compress(data) + packer.flush() if deflate else data) + packed_tail
        name = name.encode("utf-8")
        fields = struct.pack("<HHHHIII", 0x800, 8 if deflate else 0, 0, 0x21, zlib.crc32(data), len(packed), len(data))
        central += (struct.pack("<IHH", 0x02014B50, 20, 20) + fields +
                    struct.pack("<HHHHHII", len(name), 0, 0, 0, 0, 0, len(local)) + name)
        local += struct.pack("<IH", 0x04034B50, 20) + fields + struct.pack("<HH", len(name), 0) + name + packed + after
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members), len(central), len(local), 0)
    open(os.path.join(out, zip_name), "wb").write(bytes(local + central + end))


def stream_local_record(name, data):
    """A local record alone, as a streaming reader would take it for a member."""
    name = name.encode("utf-8")
    return struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0x800, 0, 0, 0x21, zlib.crc32(data), len(data), len(data),
                       len(name), 0) + name + data


def app_listed_first(members):
    """The members, their filecrc.txt listing app.dll before the other files."""
    def reordered(manifest):
        lines = manifest[2:].decode("utf-16-le").split("\r\n")
        entries = sorted(lines[1:-2], key=lambda line: not line.startswith("app.dll;"))
        return manifest[:2] + "\r\n".join(lines[:1] + entries + lines[-2:]).encode("utf-16-le")
    return [(name, reordered(data) if name.endswith("/filecrc.txt") else data, *rest) for name, data, *rest in members]


evil = stream_local_record(top + "/app.dll", b"evil")
plain = [(name, data, True, b"", b"") for name, data in release_members()]
raw_zip("honest-raw.zip", plain)
raw_zip("stream-ends-early.zip",
        app_listed_first([m if not m[0].endswith("/app.dll") else m[:3] + (evil, b"") for m in plain]))
raw_zip("record-between.zip", [m if not m[0].endswith("/app.dll") else m[:4] + (evil,) for m in plain])
pack("dot-slash.zip", release_members() + [("./" + top + "/app.dll", b"evil")])
pack("trailing-dot.zip", release_members() + [(top + "/app.dll.", b"evil")])
pack("dot-dot.zip", release_members() + [("x/../" + top + "/app.dll", b"evil")])


class DosUtf8Names(zipfile.ZipInfo):
    """A name stored in UTF-8 without the mark, by a writer on DOS: most readers read it as UTF-8, Explorer in the OEM code page."""

    def _encodeFilenameFlags(self):
        return self.filename.encode("utf-8"), self.flag_bits & ~0x800


with zipfile.ZipFile(os.path.join(out, "dos-utf8-name.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in release_members():
        z.writestr(name, data)
    info = DosUtf8Names(top + "/核心.dll")
    info.create_system = 0
    z.writestr(info, b"evil")

open(os.path.join(out, "done"), "w").close()
