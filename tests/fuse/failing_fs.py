#!/usr/bin/python3
"""A file system whose files fail as their names tell, for the tests.

    failing_fs.py BACKING MOUNTPOINT

Serves the folder BACKING at MOUNTPOINT, passing every call through, except:

- a file whose name holds "unreadable": every read fails (EIO);
- a file whose name holds "fails-from-N": a read that reaches byte N or
  beyond fails (EIO); the bytes before N read as they are;
- a file whose name holds "unopenable": it is listed and its attributes can
  be had, but opening it fails (EIO); creating it works;
- a file whose name holds "unsized": while it is open for reading, its
  attributes cannot be had (EIO) by any process but the Wine server, which
  opens files on behalf of the programs: a program that has opened the file
  cannot learn its length;
- "filecrc.txt" in a folder whose name holds "write-fails-after-N": a write
  that would take the file beyond N bytes fails (EIO) and writes nothing;
- a file whose name holds "busy-for-N-opens": its first N opens fail as
  opens of a file another program holds do (ETXTBSY), later ones work: a
  file held through a reader's every try and let go just after;
- a folder whose name holds "unlistable": it is there, and its files open
  by their names, but listing it fails (EACCES, as it is opened to be
  listed);
- a folder whose name holds "listing-fails-part-way": its listing fails
  after the first batch of names. Wine reads a folder's names whole when
  it is first asked for them, but enters the folder (chdir, which asks this
  file system's access check) for each batch it hands on; after each
  opening of the folder, the first entering works and later ones fail
  (EIO), so FindNextFile fails once the first batch is used up;
- in a folder whose name holds "rename-needs-fsync": a file renamed while
  bytes written to it were never flushed (fsync) fails to move (EIO), as
  the new name would show empty data after a power loss.

Wine reports EIO from a read, a length query or a write as a device that is
not ready (ERROR_NOT_READY), and from an open as an invalid access
(ERROR_NOACCESS); ETXTBSY from an open as a sharing violation, EACCES from
a listing as access denied. Attributes are never cached, so each question reaches this
file system.
Runs in the foreground until it is unmounted.
"""
import errno
import os
import re
import sys
import threading

try:
    from fusepy import FUSE, FuseOSError, Operations, fuse_get_context
except ImportError:  # fusepy under its upstream module name
    from fuse import FUSE, FuseOSError, Operations, fuse_get_context

WRITE_LIMIT = re.compile(r"write-fails-after-(\d+)")
READ_LIMIT = re.compile(r"fails-from-(\d+)")
BUSY_OPENS = re.compile(r"busy-for-(\d+)-opens")


def fail(code=errno.EIO):
    raise FuseOSError(code)


def write_limit(path):
    folder, name = os.path.split(path)
    found = WRITE_LIMIT.search(os.path.basename(folder))
    return int(found.group(1)) if found and name == "filecrc.txt" else None


def caller_is_wine_server():
    pid = fuse_get_context()[2]
    try:
        with open("/proc/%d/comm" % pid) as comm:
            return comm.read().startswith("wineserver")
    except OSError:
        return False


class FailingFs(Operations):
    use_ns = True

    def __init__(self, backing):
        self.backing = os.path.realpath(backing)
        self.guard = threading.Lock()
        self.reading_handles = {}  # handle -> path, for files open for reading
        self.opens_refused = {}  # path -> opens refused so far (busy-for-N-opens)
        self.unflushed = set()  # paths written to since their last fsync
        self.enterings = {}  # folder -> enterings since it was last opened (listing-fails-part-way)

    def real(self, path):
        return os.path.join(self.backing, path.lstrip("/"))

    def reading(self, path):
        with self.guard:
            return path in self.reading_handles.values()

    # Attributes and folders

    def getattr(self, path, fh=None):
        if "unsized" in os.path.basename(path) and self.reading(path) and not caller_is_wine_server():
            fail()
        st = os.lstat(self.real(path))
        keys = ("st_mode", "st_nlink", "st_uid", "st_gid", "st_size", "st_atime_ns", "st_mtime_ns", "st_ctime_ns")
        attributes = {key: getattr(st, key) for key in keys}
        for key in ("st_atime", "st_mtime", "st_ctime"):
            attributes[key] = attributes.pop(key + "_ns")
        return attributes

    def access(self, path, mode):
        # Entering (chdir) asks for the right to search (X_OK); the Wine
        # server's own look at whether the folder is there (F_OK) is no entering.
        if "listing-fails-part-way" in os.path.basename(path) and mode & os.X_OK:
            with self.guard:
                self.enterings[path] = self.enterings.get(path, 0) + 1
                if self.enterings[path] > 1:
                    fail()
        if not os.access(self.real(path), mode):
            fail(errno.EACCES)

    def opendir(self, path):
        # Wine opens a folder to list it, and takes a readdir that fails
        # part way for the end of it.
        if "unlistable" in os.path.basename(path):
            fail(errno.EACCES)
        with self.guard:
            self.enterings.pop(path, None)
        return 0

    def readdir(self, path, fh):
        if "unlistable" in os.path.basename(path):
            fail(errno.EACCES)
        return [".", ".."] + sorted(os.listdir(self.real(path)))

    def mkdir(self, path, mode):
        os.mkdir(self.real(path), mode)

    def rmdir(self, path):
        os.rmdir(self.real(path))

    def unlink(self, path):
        os.unlink(self.real(path))

    def rename(self, old, new):
        if "rename-needs-fsync" in os.path.basename(os.path.dirname(old)) and old in self.unflushed:
            fail()
        self.unflushed.discard(old)
        os.rename(self.real(old), self.real(new))

    def chmod(self, path, mode):
        os.chmod(self.real(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self.real(path), uid, gid)

    def utimens(self, path, times=None):
        if times is None:
            os.utime(self.real(path))
        else:
            os.utime(self.real(path), ns=times)

    def truncate(self, path, length, fh=None):
        limit = write_limit(path)
        if limit is not None and length > limit:
            fail()
        os.truncate(self.real(path), length)

    def statfs(self, path):
        st = os.statvfs(self.real(path))
        keys = ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files", "f_flag",
                "f_frsize", "f_namemax")
        return {key: getattr(st, key) for key in keys}

    # Files

    def create(self, path, mode, fi=None):
        return os.open(self.real(path), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)

    def open(self, path, flags):
        if "unopenable" in os.path.basename(path):
            fail()
        busy = BUSY_OPENS.search(os.path.basename(path))
        if busy and self.opens_refused.get(path, 0) < int(busy.group(1)):
            self.opens_refused[path] = self.opens_refused.get(path, 0) + 1
            fail(errno.ETXTBSY)
        fh = os.open(self.real(path), flags & ~(os.O_APPEND | os.O_CREAT | os.O_EXCL))
        if flags & os.O_ACCMODE == os.O_RDONLY:
            with self.guard:
                self.reading_handles[fh] = path
        return fh

    def read(self, path, size, offset, fh):
        name = os.path.basename(path)
        if "unreadable" in name:
            fail()
        limit = READ_LIMIT.search(name)
        if limit and offset + size > int(limit.group(1)):
            fail()
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        limit = write_limit(path)
        if limit is not None and offset + len(data) > limit:
            fail()
        self.unflushed.add(path)
        return os.pwrite(fh, data, offset)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        os.fsync(fh)
        self.unflushed.discard(path)

    def release(self, path, fh):
        with self.guard:
            self.reading_handles.pop(fh, None)
        os.close(fh)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: failing_fs.py BACKING MOUNTPOINT")
    backing, mountpoint = sys.argv[1:]
    FUSE(FailingFs(backing), mountpoint, foreground=True, nothreads=True, direct_io=True,
         attr_timeout=0, entry_timeout=0, negative_timeout=0, fsname="quillfen-failing")


if __name__ == "__main__":
    main()
