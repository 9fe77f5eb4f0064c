#!/usr/bin/env python3
"""Writes the package managers' manifests of a release from its SHA256SUMS.

    release_lists.py DIST VERSION

DIST holds Quillfen-VERSION.zip, Quillfen-VERSION-setup.exe and the
SHA256SUMS over both, which make dist writes and verifies first; every digest
written here is read from that file, so the manifests name exactly the bytes
it lists. Written:

    DIST/winget/manifests/q/Quillfen/Quillfen/VERSION/  the winget manifest set
        (version, installer and default-locale files, manifest version 1.6.0)
    DIST/scoop/quillfen.json                            the Scoop manifest

The download URLs are RELEASE_URL (default a placeholder under example.com)
and the file's name: a publisher sets RELEASE_URL to where the release's
files are published (PROJECT_URL likewise for the home page).
"""

import json
import os
import sys
from pathlib import Path

import yaml

PACKAGE_ID = "Quillfen.Quillfen"
PUBLISHER = "Quillfen"
LICENSE = "Proprietary"
COPYRIGHT = "Copyright (C) 2026 Quillfen"
DESCRIPTION = "为发布文件夹生成 filecrc.txt 清单，并校验发布文件夹、发布压缩包、SFV 文件和摘要清单。"
MANIFEST_VERSION = "1.6.0"


def read_sums(path):
    """The digests of SHA256SUMS as sha256sum writes it: name to digest."""
    sums = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        digest, name = line.split("  ", 1)
        if len(digest) != 64 or any(c not in "0123456789abcdef" for c in digest):
            raise SystemExit(f"{path}: not a SHA-256 digest: {line}")
        sums[name] = digest
    return sums


def yaml_text(schema, fields):
    """A winget manifest: its schema line, then the fields in their order."""
    header = f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{schema}.{MANIFEST_VERSION}.schema.json\n\n"
    return header + yaml.safe_dump(dict(fields), allow_unicode=True, sort_keys=False, width=1000)


def main():
    dist, version = Path(sys.argv[1]), sys.argv[2]
    release_url = os.environ.get("RELEASE_URL", f"https://example.com/quillfen/releases/{version}").rstrip("/")
    project_url = os.environ.get("PROJECT_URL", "https://example.com/quillfen")
    archive = f"Quillfen-{version}.zip"
    setup = f"Quillfen-{version}-setup.exe"
    sums = read_sums(dist / "SHA256SUMS")
    for name in (archive, setup):
        if name not in sums:
            raise SystemExit(f"SHA256SUMS lists no {name}")

    winget = dist / "winget" / "manifests" / "q" / "Quillfen" / "Quillfen" / version
    winget.mkdir(parents=True, exist_ok=True)
    common = [("PackageIdentifier", PACKAGE_ID), ("PackageVersion", version)]
    (winget / f"{PACKAGE_ID}.yaml").write_text(yaml_text("version", common + [
        ("DefaultLocale", "zh-CN"),
        ("ManifestType", "version"),
        ("ManifestVersion", MANIFEST_VERSION),
    ]), encoding="utf-8")
    (winget / f"{PACKAGE_ID}.installer.yaml").write_text(yaml_text("installer", common + [
        ("InstallerLocale", "zh-CN"),
        ("InstallerType", "nullsoft"),
        ("Scope", "user"),
        ("InstallModes", ["interactive", "silent"]),
        ("UpgradeBehavior", "install"),
        ("ProductCode", "Quillfen"),
        ("Installers", [{
            "Architecture": "x86",
            "InstallerUrl": f"{release_url}/{setup}",
            "InstallerSha256": sums[setup].upper(),
        }]),
        ("ManifestType", "installer"),
        ("ManifestVersion", MANIFEST_VERSION),
    ]), encoding="utf-8")
    (winget / f"{PACKAGE_ID}.locale.zh-CN.yaml").write_text(yaml_text("defaultLocale", common + [
        ("PackageLocale", "zh-CN"),
        ("Publisher", PUBLISHER),
        ("PackageName", "Quillfen"),
        ("PackageUrl", project_url),
        ("License", LICENSE),
        ("Copyright", COPYRIGHT),
        ("ShortDescription", DESCRIPTION),
        ("Moniker", "quillfen"),
        ("ManifestType", "defaultLocale"),
        ("ManifestVersion", MANIFEST_VERSION),
    ]), encoding="utf-8")

    scoop = dist / "scoop"
    scoop.mkdir(exist_ok=True)
    manifest = {
        "version": version,
        "description": DESCRIPTION,
        "homepage": project_url,
        "license": LICENSE,
        "url": f"{release_url}/{archive}",
        "hash": sums[archive],
        # The ZIP holds the release in one top folder of its name.
        "extract_dir": f"Quillfen-{version}",
        "bin": "filecrc.exe",
        "shortcuts": [["Quillfen.exe", "Quillfen"], ["filecrcw.exe", "Quillfen 校验"]],
    }
    (scoop / "quillfen.json").write_text(json.dumps(manifest, ensure_ascii=False, indent=4) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
