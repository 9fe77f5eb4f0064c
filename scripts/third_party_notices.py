#!/usr/bin/env python3
"""Writes THIRD-PARTY-NOTICES.txt for the release: the libraries linked
statically into the 32-bit programs, the Debian packages they were linked
from (as installed on the machine that builds the release), how the LGPL's
relinking is met, then each package's own copyright file and the text of
the LGPL 2.1. UTF-8 with a byte order mark and CR LF line ends, as the
user guide is, so that Notepad shows it.

    third_party_notices.py OUT VERSION
"""
import subprocess
import sys
from pathlib import Path

# (what, Debian package, which programs, licence)
LIBRARIES = [
    ("libgcrypt", "libgcrypt-mingw-w64-dev", "filecrc.exe, filecrcw.exe", "LGPL-2.1-or-later"),
    ("libgpg-error", "libgpg-error-mingw-w64-dev", "filecrc.exe, filecrcw.exe", "LGPL-2.1-or-later"),
    ("zlib", "libz-mingw-w64-dev", "Quillfen.exe, filecrc.exe, filecrcw.exe", "zlib"),
    ("nlohmann/json", "nlohmann-json3-dev", "filecrc.exe, filecrcw.exe", "MIT"),
    ("mingw-w64 runtime (CRT, winpthreads)", "mingw-w64-i686-dev", "Quillfen.exe, filecrc.exe, filecrcw.exe",
     "ZPL-2.1, MIT and others (see its copyright file)"),
]
# The libraries' sources as Debian publishes them, by source package.
SOURCES = {"libgcrypt-mingw-w64-dev": "libgcrypt20", "libgpg-error-mingw-w64-dev": "libgpg-error"}
LGPL_TEXT = Path("/usr/share/common-licenses/LGPL-2.1")


def installed_version(package):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], check=True, capture_output=True,
                          text=True).stdout


def copyright_of(package):
    return Path(f"/usr/share/doc/{package}/copyright").read_text(encoding="utf-8")


def notices(version):
    rule = "=" * 78
    lines = [
        f"Quillfen {version} 第三方组件许可说明 / Third-party notices",
        rule,
        "",
        "Quillfen.exe、filecrc.exe 和 filecrcw.exe 静态链接了下列程序库，它们各自的许可证见本文件后文。",
        "The programs link the following libraries statically; each one's licence follows below.",
        "",
    ]
    for what, package, programs, licence in LIBRARIES:
        lines += [f"  {what}", f"      Debian package {package} {installed_version(package)}",
                  f"      in {programs}; licence: {licence}"]
    sources = ", ".join(f"{SOURCES[p]} {installed_version(p)}" for p in SOURCES)
    lines += [
        "",
        "libgcrypt 与 libgpg-error 以 GNU 宽通用公共许可证（LGPL）2.1 或更高版本发布。按其第 6 节，您可以用修改过的",
        "库重新链接这些程序：应您的要求，发布者提供程序的目标文件与构建脚本（源码树以 make build 可重现地构建它们），",
        "这两个库的源码即 Debian 的源码包 " + sources + "。",
        "",
        "libgcrypt and libgpg-error are licensed under the GNU Lesser General Public License, version 2.1 or",
        "later. As its section 6 asks, you may relink the programs with a modified library: on request, the",
        "publisher of this release provides the programs' object files and build scripts (the source tree",
        "builds them reproducibly with make build). The libraries' sources are Debian's source packages",
        sources + " (https://snapshot.debian.org/).",
        "",
        "The GCC runtime (libgcc, libstdc++) is linked under the GCC Runtime Library Exception, which asks",
        "for no notice.",
    ]
    for what, package, _, _ in LIBRARIES:
        lines += ["", "", rule, f"{what}: /usr/share/doc/{package}/copyright", rule, ""]
        lines += copyright_of(package).splitlines()
    lines += ["", "", rule, "GNU Lesser General Public License, version 2.1", rule, ""]
    lines += LGPL_TEXT.read_text(encoding="utf-8").splitlines()
    return "\ufeff" + "\r\n".join(line.rstrip() for line in lines) + "\r\n"


def main():
    out, version = sys.argv[1], sys.argv[2]
    Path(out).write_bytes(notices(version).encode("utf-8"))


if __name__ == "__main__":
    main()
