"""A stamped release packed as the writers release pipelines use pack it:
the real ones of the host (Info-ZIP's zip and bsdtar, to a file and to a
pipe, jar, 7-Zip, Python's zipfile, to a file and to an unseekable stream),
each archive read back into the record model, and layouts made here that no
host writer makes (code page 936 names from DOS, Unicode Path fields as
WinRAR and Info-ZIP on Windows write them)."""
import io
import os
import subprocess
import zipfile

import release as rel
import zipmodel as zm


def _host(command, cwd, out, to_pipe=False):
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    done = subprocess.run([part.replace("OUT", out) for part in command], cwd=cwd, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    if to_pipe:
        with open(out, "wb") as f:
            f.write(done.stdout)


class _Unseekable(io.RawIOBase):
    def __init__(self):
        self.buffer = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.buffer += b
        return len(b)

    def tell(self):
        raise OSError("unseekable")


def _python(release, root_layout=False, stream=False, oem=False):
    class OemNames(zipfile.ZipInfo):
        def _encodeFilenameFlags(self):
            return self.filename.encode("cp936"), self.flag_bits & ~0x800

    prefix = "" if root_layout else rel.TOP + "/"
    target = _Unseekable() if stream else io.BytesIO()
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
        for name in sorted(release.files):
            if stream:
                with z.open(prefix + name, "w") as member:
                    member.write(release.files[name])
            else:
                info = (OemNames if oem else zipfile.ZipInfo)(prefix + name, (2024, 1, 1, 0, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, release.files[name])
    return bytes(target.buffer) if stream else target.getvalue()


def windows_layout(release, unicode_path=False, descriptor=None, stored=False):
    """Names in code page 936 without the UTF-8 mark, made on FAT (host 0),
    as Chinese Windows tools wrote them; with `unicode_path` each non-ASCII
    name also carries a Unicode Path field in both records."""
    members = [zm.make_member((rel.TOP + "/").encode(), b"", method=0, made_by=0x0014, external=0x10)]
    for name in rel.windows_order(release.files):
        stored_name = (rel.TOP + "/" + name).encode("cp936", "replace")
        extra = b""
        if unicode_path and not name.isascii():
            extra = zm.unicode_path_block(stored_name, rel.TOP + "/" + name)
        members.append(zm.make_member(stored_name, release.files[name], method=0 if stored else 8,
                                      made_by=0x0014, descriptor=descriptor, local_extra=extra,
                                      central_extra=extra, external=0x20))
    return zm.archive_of(members, "windows" + ("-unicode-path" if unicode_path else ""))


HOST_WRITERS = [
    ("zip-file", ["zip", "-q", "-r", "-X", "OUT", rel.TOP], False),
    ("zip-pipe", ["zip", "-q", "-r", "-X", "-", rel.TOP], True),
    ("bsdtar-file", ["bsdtar", "--format", "zip", "-cf", "OUT", rel.TOP], False),
    ("bsdtar-pipe", ["bsdtar", "--format", "zip", "-cf", "-", rel.TOP], True),
    ("jar", ["jar", "--create", "--no-manifest", "--file", "OUT", rel.TOP], False),
    ("7z-deflate", ["7z", "a", "-tzip", "-mcu=on", "OUT", rel.TOP], False),
    ("7z-stored", ["7z", "a", "-tzip", "-mx=0", "-mcu=on", "OUT", rel.TOP], False),
    ("7z-deflate64", ["7z", "a", "-tzip", "-mm=Deflate64", "-mcu=on", "OUT", rel.TOP], False),
]


def base_archives(release, work):
    """(writer, model) for every layout of `release`; `work` is a scratch folder."""
    folder = os.path.join(work, rel.TOP)
    release.write(folder)
    found = []
    for writer, command, to_pipe in HOST_WRITERS:
        out = os.path.join(work, writer + ".zip")
        try:
            _host(command, work, out, to_pipe)
            with open(out, "rb") as f:
                found.append((writer, zm.parse(f.read(), writer)))
        except (OSError, subprocess.CalledProcessError, ValueError) as error:
            print("note: writer %s left out: %s" % (writer, error))
    found.append(("python", zm.parse(_python(release), "python")))
    found.append(("python-root", zm.parse(_python(release, root_layout=True), "python-root")))
    found.append(("python-stream", zm.parse(_python(release, stream=True), "python-stream")))
    found.append(("python-oem", zm.parse(_python(release, oem=True), "python-oem")))
    found.append(("windows", windows_layout(release)))
    found.append(("windows-unicode-path", windows_layout(release, unicode_path=True)))
    found.append(("windows-descriptors", windows_layout(release, descriptor="sig")))
    return found
