#!/usr/bin/python3
"""Makes the seed corpora of the native fuzz targets.

    make_seeds.py ZIP_FIXTURES OUT_FOLDER

ZIP_FIXTURES is the folder of tests/archive/make_fixtures.py (its small
archives must be there: `make_fixtures.py FOLDER --small`). OUT_FOLDER gets
one folder per target:

  zip_archive/       the small fixture archives (Python's zipfile, 7-Zip with
                     deflate and Deflate64, records written by hand, the ones
                     whose records disagree) and the archives that
                     tests/cli/release_zips.py packs of a small stamped release
                     with every writer (Info-ZIP zip and bsdtar to a file and
                     to a pipe, jar, 7-Zip, Python's zipfile, damaged and
                     refused ones)
  deflate64_stream/  the packed data of every Deflate64 member of those
                     archives, and of every deflate member (deflate is
                     Deflate64 but for length code 285 and distance codes 30
                     and 31), behind the byte that says how to cut it
  manifest/          manifests as generation writes them, with awkward names,
                     versions and folders, and refused ones
  sfv_file/          SFV files that cksfv and RHash write, and by hand in each
                     encoding (UTF-8 with and without its mark, UTF-16 both
                     ways, code page 936), tagged lines, line ends, refused lines
  digest_list/       digest lists that sha256sum, sha512sum, md5sum, sha1sum,
                     shasum and RHash write (plain, binary-marked, tagged,
                     escaped names), as PowerShell writes them (UTF-16 with a
                     byte order mark, CR LF, upper-case hex), sidecars and
                     refused lines; the first byte of each picks the list's
                     name (as the target reads it)
  openpgp/           keys and signatures that gpg makes (Ed25519, RSA, ECDSA
                     P-256, a signing subkey; detached binary and armored,
                     text and cleartext, SHA-1), behind the byte that says
                     what they are read as (odd: a key file)
  signature_files/   minisign signatures (prehashed and legacy) and keys,
                     ssh-keygen -Y sign signatures and .pub and allowed_signers
                     lines of every key type, openssl's DER ECDSA signature in
                     base64 and PEM key (cosign's forms), made by the tools
                     where installed; the first byte picks the reader
  pasted_digest/     digests as pages and tools show them for pasting (digits
                     alone or grouped, behind a tag, a list's line, a BSD tag
                     line), in UTF-16LE as the target reads them

The corpora are kept: a stamp named after what they were made from (this
script, release_zips.py, the fixtures' names) marks a finished folder.
"""
import base64
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def save(folder, name, data):
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def manifest(version, entries, folder):
    """The bytes generation writes: UTF-16LE with its byte order mark."""
    lines = ["Version:" + version] + ["%s;%d" % entry for entry in entries] + ["Folder:" + folder]
    return b"\xff\xfe" + "".join(line + "\r\n" for line in lines).encode("utf-16-le", "surrogatepass")


def stamped_release(folder):
    """A small release folder with its filecrc.txt, as release_zips.py wants it."""
    files = {"app.dll": b"MZ" + bytes(range(256)) * 8, "setup.exe": b"MZ setup " * 300, "empty.dll": b"",
             "核心.dll": b"core " * 100}
    os.makedirs(folder)
    for name, data in files.items():
        save(folder, name, data)
    entries = [(name, zlib.crc32(data)) for name, data in sorted(files.items())]
    save(folder, "filecrc.txt", manifest("1.0.0.1", entries, "D:\\release\\1.0.0.1"))


def zip_seeds(fixtures, out, scratch):
    small = os.path.join(fixtures, "small")
    if not os.path.isdir(small):
        sys.exit("make_seeds.py: no archives in %s (tests/archive/make_fixtures.py makes them)" % small)
    for folder, prefix in ((small, "fixture-"), (os.path.join(small, "inconsistent"), "inconsistent-")):
        for name in sorted(os.listdir(folder)):
            if name.endswith(".zip"):
                shutil.copy(os.path.join(folder, name), os.path.join(out, prefix + name))
    release = os.path.join(scratch, "Quillfen-1.0.0.1")
    stamped_release(release)
    packed = os.path.join(scratch, "packed")
    subprocess.run([sys.executable, os.path.join(ROOT, "tests/cli/release_zips.py"), release, packed, release],
                   check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, PYTHONWARNINGS="ignore"))
    for name in sorted(os.listdir(packed)):
        if name.endswith(".zip"):
            shutil.copy(os.path.join(packed, name), os.path.join(out, "release-" + name))


def packed_streams(path):
    """(method, packed bytes) of every deflate and Deflate64 member of a ZIP."""
    data = open(path, "rb").read()
    try:
        infos = zipfile.ZipFile(path).infolist()
    except (zipfile.BadZipFile, NotImplementedError, ValueError):
        return []
    streams = []
    for info in infos:
        at = info.header_offset
        if info.compress_type not in (8, 9) or data[at:at + 4] != b"PK\x03\x04":
            continue
        name_length, extra_length = struct.unpack_from("<HH", data, at + 26)
        begin = at + 30 + name_length + extra_length
        streams.append((info.compress_type, data[begin:begin + info.compress_size]))
    return streams


def deflate64_seeds(zips, out):
    seen = set()
    for name in sorted(os.listdir(zips)):
        for method, stream in packed_streams(os.path.join(zips, name)):
            if not stream or stream in seen or len(stream) > 64 << 10:
                continue
            seen.add(stream)
            # The first byte says how to cut the stream: whole pieces (0xFF)
            # for the first of each, byte by byte (0x00) for the second.
            for cut in (b"\xff", b"\x00"):
                save(out, "%s-%d-%s.d64" % ("deflate64" if method == 9 else "deflate", len(seen), cut.hex()),
                     cut + stream)


def manifest_seeds(out):
    names = [("app.zip", 3421780262), ("a;b.zip", 0), ("\U0001F600.zip", 1), ("中文 发布.zip", 4294967295),
             ("%s%n.zip", 891568578), ("notes.zip.bak", 7), ("lib.dll", 12), ("setup.EXE", 99), ("x.dll.exe", 10)]
    good = {
        "ordinary": manifest("2.3.0", names[:3], "D:\\release\\2.3.0"),
        "no-entries": manifest("1", [], "C:\\"),
        "awkward-texts": manifest(" 正式版 %s;1\t", names, "\\\\server\\share\\发布\\"),
        "version-like": manifest("Version:1;2", names[3:], "D:\\r"),
        "same-name-twice": manifest("1.0", [("App.zip", 1), ("app.ZIP", 2), ("APP.zip", 1)], "D:\\r"),
        "long-name": manifest("1.0", [("n" * 255 + ".zip", 5)], "D:\\r"),
    }
    refused = {
        "no-byte-order-mark": good["ordinary"][2:],
        "odd-length": good["ordinary"] + b"\x00",
        "cut-short": good["ordinary"][:-4],
        "no-folder-line": manifest("1.0", names[:1], "x")[:-len("Folder:x\r\n".encode("utf-16-le"))],
        "checksum-leading-zero": manifest("1.0", [("a.zip", 1)], "D:\\r").replace("1\r".encode("utf-16-le"),
                                                                                  "01\r".encode("utf-16-le")),
        "checksum-too-large": manifest("1.0", [("a.zip", 4294967296)], "D:\\r"),
        "unsafe-names": manifest("1.0", [("..", 1), ("a\\b.zip", 2), ("CON.zip", 3)], "D:\\r"),
        "no-separator": manifest("1.0", [], "D:\\r").replace("Folder".encode("utf-16-le"),
                                                            "a.zip\r\nFolder".encode("utf-16-le")),
        "content-after-folder": manifest("1.0", [], "D:\\r") + "a.zip;1\r\n".encode("utf-16-le"),
        "lone-surrogate": b"\xff\xfe" + "Version:1\r\n".encode("utf-16-le") + b"\x00\xd8;\x001\x00\r\x00\n\x00" +
                          "Folder:x\r\n".encode("utf-16-le"),
    }
    for name, data in list(good.items()) + list(refused.items()):
        save(out, name + ".txt", data)


def sfv_seeds(out, scratch):
    """SFV files as checksum tools write them (cksfv, RHash, where installed)
    and by hand in every encoding and line form the reader takes."""
    release = os.path.join(scratch, "sfv-release")
    files = {"app.dll": b"MZ app", "setup.exe": b"MZ setup", "核心.dll": b"core", "sub dir/readme.txt": b"read me"}
    for name, data in files.items():
        os.makedirs(os.path.dirname(os.path.join(release, name)), exist_ok=True)
        save(release, name, data)
    names = sorted(files)
    for tool, command in (("cksfv", ["cksfv", "-b"] + names), ("rhash", ["rhash", "--sfv"] + names)):
        if shutil.which(tool):
            written = subprocess.run(command, cwd=release, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
            if written:
                save(out, tool + ".sfv", written)
    lines = ["%s %08X" % (name, zlib.crc32(files[name])) for name in names]
    text = "; written by hand\r\n" + "".join(line + "\r\n" for line in lines)
    seeds = {
        "utf8.sfv": text.encode("utf-8"),
        "utf8-mark.sfv": b"\xef\xbb\xbf" + text.encode("utf-8"),
        "utf16le.sfv": b"\xff\xfe" + text.encode("utf-16-le"),
        "utf16be.sfv": b"\xfe\xff" + text.encode("utf-16-be"),
        "ansi-936.sfv": text.encode("cp936"),
        "tagged.sfv": "".join("CRC32 (%s) = %08x\n" % (name, zlib.crc32(files[name])) for name in names).encode(),
        "cr-cr-lf-no-last-end.sfv": "\r\r\n".join(lines).encode("utf-8"),
        "refused-lines.sfv": ("\\abs 00000000\r\nC:x 00000000\r\n.. 00000000\r\nCON.txt 00000000\r\n"
                              "a*b 00000000\r\nno checksum\r\nshort 1234567\r\n  padded  0000000A  \r\n").encode(),
        "odd-utf16.sfv": b"\xff\xfe" + "a 00000001\r\n".encode("utf-16-le") + b"b",
    }
    for name, data in seeds.items():
        save(out, name, data)


# The list names the digest_list target picks by an input's first byte
# (kListNames in digest_list.cpp).
DIGEST_LIST_NAMES = ["SHA256SUMS", "app.zip.sha256", "release.md5", "MD5SUMS", "list.sha1", "x.SHA512",
                     "SHA384SUMS", "checksums.txt"]


def digest_seeds(out, scratch):
    """Digest lists as the checksum tools write them (coreutils, shasum,
    RHash, where installed), as PowerShell scripts write them, and by hand."""
    release = os.path.join(scratch, "digest-release")
    files = {"app.zip": b"PK app", "setup.exe": b"MZ setup", "核心.dll": b"core", "sub dir/readme.txt": b"read me",
             "back\\slash.txt": b"slash", "new\nline.txt": b"line"}
    for name, data in files.items():
        os.makedirs(os.path.dirname(os.path.join(release, name)), exist_ok=True)
        save(release, name, data)
    names = sorted(files)
    picks = {name: bytes([at]) for at, name in enumerate(DIGEST_LIST_NAMES)}
    tools = [
        ("sha256sum", "SHA256SUMS", ["sha256sum"]), ("sha256sum-binary", "SHA256SUMS", ["sha256sum", "-b"]),
        ("sha256sum-tag", "checksums.txt", ["sha256sum", "--tag"]), ("sha512sum", "x.SHA512", ["sha512sum"]),
        ("md5sum", "MD5SUMS", ["md5sum"]), ("sha1sum-tag", "list.sha1", ["sha1sum", "--tag"]),
        ("sha384sum", "SHA384SUMS", ["sha384sum"]), ("shasum", "SHA256SUMS", ["shasum", "-a", "256"]),
        ("shasum-tag", "checksums.txt", ["shasum", "-a", "512", "--tag"]),
        ("shasum-binary", "list.sha1", ["shasum", "-b"]), ("rhash", "SHA256SUMS", ["rhash", "--sha256"]),
        ("rhash-bsd", "checksums.txt", ["rhash", "--md5", "--sha1", "--bsd"]),
        ("rhash-uppercase", "checksums.txt", ["rhash", "--sha512", "--uppercase"]),
    ]
    for label, list_name, command in tools:
        if shutil.which(command[0]):
            written = subprocess.run(command + names, cwd=release, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL).stdout
            if written:
                save(out, label + ".list", picks[list_name] + written)
    sha = {name: hashlib.sha256(files[name]).hexdigest() for name in names}
    plain = "".join("%s  %s\r\n" % (sha[name].upper(), name) for name in names[:3])
    seeds = {
        "powershell-utf16.list": picks["SHA256SUMS"] + b"\xff\xfe" + plain.encode("utf-16-le"),
        "powershell-utf8-mark.list": picks["SHA256SUMS"] + b"\xef\xbb\xbf" + plain.encode("utf-8"),
        "sidecar.list": picks["app.zip.sha256"] + ("%s  app.zip\n" % sha["app.zip"]).encode(),
        "sidecar-digest-alone.list": picks["app.zip.sha256"] + b"\xff\xfe" + (sha["app.zip"].upper() + "\r\n").encode("utf-16-le"),
        "ansi-936.list": picks["SHA256SUMS"] + ("%s *%s\n" % (sha["核心.dll"], "核心.dll")).encode("cp936"),
        "refused-lines.list": picks["checksums.txt"] + ("# a comment\n%s  ..\n%s  C:x\n%s  CON\n%s  a*b\nno digest\n"
                                                        "abc  short.zip\n\\%s  bad\\qescape\nBLAKE2b (x) = 00\n"
                                                        % ((sha["app.zip"],) * 5)).encode(),
        "wrong-length.list": picks["release.md5"] + ("%s  app.zip\n" % sha["app.zip"]).encode(),
        "odd-utf16.list": picks["SHA256SUMS"] + b"\xff\xfe" + ("%s  a\r\n" % sha["app.zip"]).encode("utf-16-le") + b"b",
    }
    # What Windows' own tools save (the layouts tests/core/published_list_test.cpp
    # documents): Get-FileHash's table through Out-File (UTF-16, a path and a
    # SHA-512 cut, a path wrapped by Format-Table -Wrap), its CSV through
    # Export-Csv, and certutil -hashfile's output, old and new.
    def row(algorithm, digest, path):
        return "%-15s %-70s %s" % (algorithm, digest, path)
    table = ["", "%-15s %-70s Path" % ("Algorithm", "Hash"), "%-15s %-70s ----" % ("---------", "----"),
             row("SHA256", sha["app.zip"].upper(), "C:\\Users\\me\\Downloads\\app.zip"),
             row("SHA256", sha["核心.dll"].upper(), "C:\\Users\\me\\Downloads\\核心.dll"),
             row("SHA256", sha["app.zip"].upper(), "C:\\Users\\Administrator\\Downlo..."),
             row("SHA512", hashlib.sha512(b"x").hexdigest().upper()[:67] + "...", "C:\\Users\\me\\x.zip"),
             row("SHA256", sha["app.zip"].upper(), "C:\\Users\\Administrator\\My Downloa"),
             " " * 87 + "ds\\app.zip", "", ""]
    csv = ("#TYPE Microsoft.Powershell.Utility.FileHash\r\n\"Algorithm\",\"Hash\",\"Path\"\r\n" +
           "".join("\"SHA256\",\"%s\",\"C:\\dl\\%s\"\r\n" % (sha[name].upper(), name) for name in names[:3]))
    certutil = ("SHA256 hash of C:\\Users\\me\\Downloads\\app.zip:\r\n%s\r\n"
                "CertUtil: -hashfile command completed successfully.\r\n"
                "SHA1 hash of file setup.exe:\r\n%s\r\nCertUtil: -hashfile command completed successfully.\r\n"
                % (sha["app.zip"], " ".join(hashlib.sha1(b"MZ setup").hexdigest()[i:i + 2] for i in range(0, 40, 2))))
    published = {
        "get-filehash-table.list": picks["checksums.txt"] + b"\xff\xfe" + "\r\n".join(table).encode("utf-16-le"),
        "get-filehash-table-utf8.list": picks["app.zip.sha256"] + "\r\n".join(table[:5]).encode("utf-8"),
        "export-csv.list": picks["checksums.txt"] + csv.encode("utf-8"),
        "certutil.list": picks["list.sha1"] + certutil.encode("ascii"),
    }
    for name, data in published.items():
        save(out, name, data)
    for name, data in seeds.items():
        save(out, name, data)


def openpgp_seeds(out, scratch):
    """gpg's keys and signatures over a small list, in a home of their own."""
    home = os.path.join(scratch, "gnupg")
    os.makedirs(home, mode=0o700)
    listed = os.path.join(scratch, "SHA256SUMS")
    with open(listed, "w") as f:
        f.write("%s  app.zip\n- %s  core.zip  \n" % (hashlib.sha256(b"a").hexdigest(), hashlib.sha256(b"b").hexdigest()))

    def gpg(*arguments, **kwargs):
        return subprocess.run(["gpg", "--homedir", home, "--batch", "--quiet", "--yes", "--passphrase", "",
                               "--pinentry-mode", "loopback"] + list(arguments), check=True,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, **kwargs).stdout

    try:
        for name, algorithm in (("ed", "ed25519"), ("rsa", "rsa1024"), ("p256", "nistp256")):
            user = "%s <%s@example.org>" % (name, name)
            gpg("--quick-gen-key", user, algorithm, "sign", "never")
            save(out, name + ".key", b"\x01" + gpg("--export", user))
            save(out, name + ".key.asc", b"\x01" + gpg("--armor", "--export", user))
            for form, options in (("sig", ["--detach-sign"]), ("asc", ["--armor", "--detach-sign"]),
                                  ("text.asc", ["--textmode", "--armor", "--detach-sign"]),
                                  ("clear.asc", ["--clearsign"]), ("sha1.sig", ["--digest-algo", "SHA1", "--detach-sign"])):
                if name == "p256" and form == "sha1.sig":
                    continue  # gpg signs with ECDSA P-256 over no digest shorter than 256 bits
                save(out, "%s.%s" % (name, form), b"\x00" + gpg("-u", user, *options, "-o", "-", listed))
        fingerprint = gpg("--with-colons", "--list-keys", "ed@example.org").decode().split("fpr:::::::::")[1][:40]
        gpg("--quick-add-key", fingerprint, "ed25519", "sign", "never")
        save(out, "subkey.key", b"\x01" + gpg("--export", "ed@example.org"))
        save(out, "subkey.sig", b"\x00" + gpg("-u", "ed@example.org", "--detach-sign", "-o", "-", listed))
    except (OSError, subprocess.CalledProcessError) as error:
        print("make_seeds.py: no gpg seeds (%s)" % error, file=sys.stderr)
    finally:
        subprocess.run(["gpgconf", "--homedir", home, "--kill", "all"], stderr=subprocess.DEVNULL, check=False)


def signature_seeds(out, scratch):
    """Signatures and keys as minisign, ssh-keygen and openssl make them."""
    folder = os.path.join(scratch, "signatures")
    os.makedirs(folder)
    save(folder, "SHA256SUMS", b"0123  app.zip\n")

    def run(*command):
        return subprocess.run(list(command), cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL).returncode == 0

    def keep(pick, name, source):
        path = os.path.join(folder, source)
        if os.path.exists(path):
            with open(path, "rb") as f:
                save(out, name, bytes([pick]) + f.read())

    if shutil.which("minisign") and run("minisign", "-G", "-W", "-p", "mk.pub", "-s", "mk.key"):
        run("minisign", "-S", "-s", "mk.key", "-m", "SHA256SUMS", "-x", "prehashed.minisig", "-t", "release 1.0")
        run("minisign", "-S", "-l", "-s", "mk.key", "-m", "SHA256SUMS", "-x", "legacy.minisig")
        keep(0, "minisign-prehashed", "prehashed.minisig")
        keep(0, "minisign-legacy", "legacy.minisig")
        keep(0, "minisign-key", "mk.pub")
    if shutil.which("ssh-keygen"):
        for name, args in (("ed25519", ["-t", "ed25519"]), ("p256", ["-t", "ecdsa", "-b", "256"]),
                           ("p384", ["-t", "ecdsa", "-b", "384"]), ("rsa", ["-t", "rsa", "-b", "1024"])):
            if run("ssh-keygen", "-q", *args, "-N", "", "-C", "builder@example", "-f", name):
                shutil.copy(os.path.join(folder, "SHA256SUMS"), os.path.join(folder, name + ".list"))
                run("ssh-keygen", "-q", "-Y", "sign", "-f", name, "-n", "file", name + ".list")
                keep(1, "ssh-" + name + ".sig", name + ".list.sig")
                keep(1, "ssh-" + name + ".pub", name + ".pub")
                with open(os.path.join(folder, name + ".pub"), "rb") as f:
                    save(out, "ssh-" + name + ".allowed", b"\x01release@example namespaces=\"file,git\" " + f.read())
    if shutil.which("openssl"):
        if (run("openssl", "ecparam", "-genkey", "-name", "prime256v1", "-noout", "-out", "cosign.key") and
                run("openssl", "ec", "-in", "cosign.key", "-pubout", "-out", "cosign.pub")):
            signature = subprocess.run(["openssl", "dgst", "-sha256", "-sign", "cosign.key", "SHA256SUMS"], cwd=folder,
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
            save(out, "cosign.sig", b"\x02" + base64.b64encode(signature))
            keep(2, "cosign.pub", "cosign.pub")
    save(out, "base64", b"\x03QUJDRA==")


def pasted_seeds(out):
    """Digests as a receiver copies them from a download page or a tool."""
    data = b"Quillfen 2.3"
    sha256 = hashlib.sha256(data).hexdigest()
    sha512 = hashlib.sha512(data).hexdigest()
    crc = "%08x" % zlib.crc32(data)
    seeds = {
        "bare": sha256, "upper-grouped": " ".join(sha256.upper()[at:at + 8] for at in range(0, 64, 8)),
        "wrapped": sha512[:64] + "\r\n" + sha512[64:], "crc": crc.upper(), "md5": hashlib.md5(data).hexdigest(),
        "prefixed": "sha256:" + sha256, "equals": "SHA256=" + sha256.upper(), "full-width-colon": "SHA-256\uff1a" + sha256,
        "list-line": sha256 + "  Quillfen-2.3.zip\n", "binary-line": sha256 + " *Quillfen-2.3.zip",
        "escaped-line": "\\" + sha256 + "  a\\\\b\\nc", "bsd": "SHA256 (Quillfen-2.3.zip) = " + sha256,
        "openssl": "SHA2-512(发布.zip)= " + sha512, "crc-bsd": "CRC32 (x) = " + crc, "two-lines": sha256 + "  a\n" + sha256 + "  b",
    }
    for name, text in seeds.items():
        save(out, name, text.encode("utf-16-le"))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_seeds.py ZIP_FIXTURES OUT_FOLDER")
    fixtures, out = sys.argv[1], sys.argv[2]
    # Made again when this script, the writers' script or the fixtures change.
    made_from = hashlib.sha256()
    for script in (__file__, os.path.join(ROOT, "tests/cli/release_zips.py")):
        with open(script, "rb") as f:
            made_from.update(f.read())
    small = os.path.join(fixtures, "small")
    made_from.update(repr(sorted(os.listdir(small)) if os.path.isdir(small) else []).encode())
    stamp = os.path.join(out, ".made-" + made_from.hexdigest()[:16])
    if os.path.exists(stamp):
        return
    shutil.rmtree(out, ignore_errors=True)
    folders = {name: os.path.join(out, name)
               for name in ("zip_archive", "deflate64_stream", "manifest", "sfv_file", "digest_list", "openpgp",
                            "signature_files",
                            "pasted_digest")}
    for folder in folders.values():
        os.makedirs(folder)
    with tempfile.TemporaryDirectory() as scratch:
        zip_seeds(fixtures, folders["zip_archive"], scratch)
        sfv_seeds(folders["sfv_file"], scratch)
        digest_seeds(folders["digest_list"], scratch)
        openpgp_seeds(folders["openpgp"], scratch)
        signature_seeds(folders["signature_files"], scratch)
    deflate64_seeds(folders["zip_archive"], folders["deflate64_stream"])
    manifest_seeds(folders["manifest"])
    pasted_seeds(folders["pasted_digest"])
    open(stamp, "w").close()


if __name__ == "__main__":
    main()
