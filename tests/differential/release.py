"""A stamped release: a few small modules and the filecrc.txt that
`filecrc generate FOLDER --type modules` writes over them, byte for byte: a
byte order mark, then UTF-16LE lines ending in CR LF: "Version:" and the
version, one "name;crc32" per module (unsigned decimal) in the folder's
order, "Folder:" and the folder text."""
import os
import random
import zlib

TOP = "Rel"
VERSION = "2.3.0"
FOLDER_TEXT = "D:\\release\\Rel"
MODULE_NAMES = ["app.dll", "core.dll", "界面.dll", "setup.exe"]
LATIN_NAME = "café.dll"      # a name whose code page 437 bytes mean something else in 936


def module_contents(rng, kind):
    if kind == "text":
        words = [b"alpha", b"beta", b"gamma", b"delta", b"\r\n", b"MZ", b"PK"]
        return b"".join(rng.choice(words) for _ in range(rng.randint(20, 400)))
    if kind == "random":
        return bytes(rng.getrandbits(8) for _ in range(rng.randint(1, 600)))
    if kind == "empty":
        return b""
    return b"MZ\x90\x00" + bytes(rng.randint(0, 3) for _ in range(rng.randint(60, 900)))


def windows_order(names):
    """The order in which an NTFS folder lists names: by upper-cased name."""
    return sorted(names, key=lambda n: n.upper().encode("utf-16-be"))


def manifest_bytes(files, version=VERSION, folder=FOLDER_TEXT, order=None):
    """filecrc.txt for `files` (name -> contents), as generate writes it."""
    lines = ["Version:" + version]
    for name in order or windows_order(files):
        lines.append("%s;%d" % (name, zlib.crc32(files[name]) & 0xFFFFFFFF))
    lines.append("Folder:" + folder)
    return b"\xff\xfe" + "".join(line + "\r\n" for line in lines).encode("utf-16-le")


def parse_manifest(data):
    """(version, [(name, crc)]) of a manifest, or None when it is not one."""
    if not data.startswith(b"\xff\xfe"):
        return None
    try:
        lines = data[2:].decode("utf-16-le").split("\r\n")
    except UnicodeDecodeError:
        return None
    if len(lines) < 3 or lines[-1] != "" or not lines[0].startswith("Version:") or not lines[-2].startswith("Folder:"):
        return None
    entries = []
    for line in lines[1:-2]:
        name, _, crc = line.rpartition(";")
        if not name or not crc.isdigit():
            return None
        entries.append((name, int(crc)))
    return lines[0][len("Version:"):], entries


class Release:
    """The files of a stamped release folder, the manifest among them."""

    def __init__(self, rng, latin=False, special=None):
        names = MODULE_NAMES + ([LATIN_NAME] if latin else [])
        self.files = {}
        for name in names:
            self.files[name] = module_contents(rng, rng.choice(["module", "module", "text", "random", "empty"]))
        if not self.files["app.dll"]:
            self.files["app.dll"] = b"MZ app"
        if special:
            self.files.update(special)
        self.listed = dict(self.files)
        self.files["readme.txt"] = b"not a module\r\n"
        self.files["filecrc.txt"] = manifest_bytes(self.listed)

    def listed_crcs(self):
        return {name: zlib.crc32(data) & 0xFFFFFFFF for name, data in self.listed.items()}

    def write(self, folder):
        os.makedirs(folder, exist_ok=True)
        for name, data in self.files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


def seeded_release(seed, **options):
    return Release(random.Random(seed), **options)
