"""The real extractors, each writing an archive into a folder of its own,
and what they wrote read back as Windows would store it."""
import os
import shutil
import subprocess
import threading
import zipfile
import zlib

C_LOCALE = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
TIMEOUT = 60


class Outcome:
    def __init__(self, ok, note=""):
        self.ok = ok          # the reader reported success
        self.note = note


def _run(command, out, stdin_bytes=None, ok_codes=(0,), cwd=None):
    os.makedirs(out, exist_ok=True)
    try:
        done = subprocess.run(command, input=stdin_bytes, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              stdin=None if stdin_bytes is not None else subprocess.DEVNULL, env=C_LOCALE,
                              timeout=TIMEOUT, cwd=cwd)
    except subprocess.TimeoutExpired:
        return Outcome(False, "timed out")
    return Outcome(done.returncode in ok_codes, "exit %d %s" % (done.returncode, done.stderr[-200:].decode("utf-8", "replace").strip()))


def seven_zip(archive, out):
    return _run(["7z", "x", "-y", "-bd", "-o" + out, archive], out)


def unzip(archive, out):
    # 1: warnings, "processing completed successfully anyway"
    return _run(["unzip", "-o", "-qq", archive, "-d", out], out, ok_codes=(0, 1))


def bsdtar_file(archive, out):
    return _run(["bsdtar", "-xf", archive, "-C", out], out)


def bsdtar_pipe(archive, out):
    with open(archive, "rb") as f:
        return _run(["bsdtar", "-xf", "-", "-C", out], out, stdin_bytes=f.read())


def bsdtar_pipe_keep(archive, out):
    """From a pipe, keeping the first of two files of one name (-k), as a
    user who answers "no" to "replace?" does."""
    with open(archive, "rb") as f:
        return _run(["bsdtar", "-xkf", "-", "-C", out], out, stdin_bytes=f.read())


def jar_pipe(archive, out):
    with open(archive, "rb") as f:
        return _run(["jar", "-J-XX:TieredStopAtLevel=1", "-J-Xshare:auto", "x"], out, stdin_bytes=f.read(), cwd=out)


def python_zipfile(archive, out):
    os.makedirs(out, exist_ok=True)
    try:
        with zipfile.ZipFile(archive) as z:
            z.extractall(out)
        return Outcome(True)
    except Exception as error:   # whatever zipfile raises is its verdict
        return Outcome(False, "%s: %s" % (type(error).__name__, error))


class BatchReader:
    """A long-running reader answering one line per request."""

    def __init__(self, command, prefix=""):
        self.command = command
        self.prefix = prefix
        self.lock = threading.Lock()
        self.process = None

    def _start(self):
        self.process = subprocess.Popen(self.command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, env=C_LOCALE)

    def __call__(self, archive, out, prefix=None):
        os.makedirs(out, exist_ok=True)
        with self.lock:
            if self.process is None or self.process.poll() is not None:
                self._start()
            request = (prefix or self.prefix) + archive + "\t" + out + "\n"
            try:
                self.process.stdin.write(request.encode("utf-8"))
                self.process.stdin.flush()
                answer = self.process.stdout.readline().decode("utf-8", "replace").strip()
            except (BrokenPipeError, OSError) as error:
                self.process = None
                return Outcome(False, "reader died: %s" % error)
            if not answer:
                self.process.kill()
                self.process = None
                return Outcome(False, "reader died")
            return Outcome(answer == "ok", answer)

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(timeout=30)


def build_readers(bin_folder):
    """The readers by name; the Go and Java ones from their builds in `bin_folder`."""
    go = BatchReader([os.path.join(bin_folder, "goreader")])
    java = BatchReader(["java", "-Xshare:auto", "-XX:TieredStopAtLevel=1", "-cp", bin_folder, "DiffReader"])
    readers = {
        "7z": seven_zip,
        "unzip": unzip,
        "bsdtar-file": bsdtar_file,
        "bsdtar-pipe": bsdtar_pipe,
        "bsdtar-pipe-keep": bsdtar_pipe_keep,
        "python": python_zipfile,
        "go": go,
        "java-zipfile": lambda a, o: java(a, o, "zipfile\t"),
        "java-stream": lambda a, o: java(a, o, "stream\t"),
    }
    return readers, [go, java]


# --- what a reader wrote, as Windows would store it ------------------------------------------------

def windows_path(parts):
    """A path as Windows stores it: / and \\ both separators, empty and "."
    components dropped, trailing dots and blanks of each dropped, case folded."""
    resolved = []
    for part in parts:
        for piece in part.replace("\\", "/").split("/"):
            piece = piece.rstrip(". ")
            if piece and piece != ".":
                resolved.append(piece.lower())
    return "/".join(resolved)


def stopped_short(written, honest):
    """What a reader that reported an error may leave without having been
    fooled: the start of the true bytes, or zeros where it could not
    unpack (bsdtar sizes a file before it finds the method unsupported)."""
    return not written.strip(b"\0") or (honest is not None and honest.startswith(written))


class Written:
    """What one reader wrote: resolved path -> list of contents (bytes, or
    "directory" / "link")."""

    def __init__(self, folder):
        self.entries = {}
        base = os.fsencode(folder)
        for root, dirs, files in os.walk(base):
            relative = os.path.relpath(root, base)
            parts = [] if relative == b"." else relative.split(b"/")
            for name in dirs + files:
                path = os.path.join(root, name)
                key = windows_path([p.decode("utf-8", "surrogateescape") for p in parts + [name]])
                if os.path.islink(path):
                    value = "link"
                elif os.path.isdir(path):
                    value = "directory"
                else:
                    with open(path, "rb") as f:
                        value = f.read()
                self.entries.setdefault(key, []).append(value)

    def view(self, path, expected_crc, honest=None, reader_ok=True):
        """"ok", "missing", "partial" (a reader that reported an error and
        stopped short, see stopped_short) or "other" for one listed path."""
        found = self.entries.get(path)
        if not found:
            return "missing"
        if any(not isinstance(v, bytes) for v in found):
            return "other"
        if all(zlib.crc32(v) & 0xFFFFFFFF == expected_crc for v in found):
            return "ok"
        if not reader_ok and all(stopped_short(v, honest) for v in found):
            return "partial"
        return "other"

    def contents(self, path):
        found = self.entries.get(path) or []
        return [v for v in found if isinstance(v, bytes)]


def clear(folder):
    shutil.rmtree(folder, ignore_errors=True)
