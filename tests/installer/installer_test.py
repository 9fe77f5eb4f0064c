#!/usr/bin/env python3
"""The setup as a user runs it, under 32-bit Wine in a fresh prefix of its
own (WINEPREFIX, made by installer_test.sh with the release's files):

    installer_test.py WORK VERSION

WORK holds Quillfen-VERSION.zip and its files unpacked (unpacked/),
Quillfen-VERSION-setup.exe, SHA256SUMS and the package managers' manifests.
Checked: the silent setup installs the ZIP's files byte for byte, both
Start-menu shortcuts, Explorer's verbs exactly as filecrcw.exe --register
writes them and the Installed-apps entry; a second setup over the first
upgrades in place; the quiet uninstall (as Installed apps and winget run it)
takes all of that away and nothing the user made; the manifests' digests are
the files'.
"""

import hashlib
import json
import os
import shlex
import subprocess
import sys
from pathlib import Path

import yaml

from windows_state import read_reg_export, shell_link_target

WINE32 = "/usr/lib/wine/wine"
WINE64 = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
UNINSTALL_KEY = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillfen"
CLASSES = "HKEY_CURRENT_USER\\Software\\Classes\\"
PAYLOAD = ["Quillfen.exe", "filecrc.exe", "filecrcw.exe", "使用说明.txt", "THIRD-PARTY-NOTICES.txt"]
SHORTCUTS = {"Quillfen.lnk": "Quillfen.exe", "Quillfen 校验.lnk": "filecrcw.exe"}

work = Path(sys.argv[1])
version = sys.argv[2]
prefix = Path(os.environ["WINEPREFIX"])
log = open(work / "wine.log", "ab")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED:", message, flush=True)
    return condition


def run(program, *arguments, cwd=None):
    """A Windows program run to its end, its output in the log; its exit code."""
    return subprocess.run([program, *arguments], stdout=log, stderr=subprocess.STDOUT, cwd=cwd, timeout=900).returncode


def settle():
    """Waits until no process of the prefix runs any more (the uninstaller
    hands its work to a copy of itself and returns at once)."""
    subprocess.run([WINESERVER, "-w"], timeout=900, check=True)


def profile():
    users = [entry for entry in (prefix / "drive_c" / "users").iterdir() if entry.name not in ("Public", "Default")]
    assert len(users) == 1, users
    return users[0]


user = profile()
install_dir = user / "AppData" / "Local" / "Programs" / "Quillfen"
install_dir_windows = f"C:\\users\\{user.name}\\AppData\\Local\\Programs\\Quillfen"
start_menu = user / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs"
trusted_keys = user / "AppData" / "Roaming" / "Quillfen" / "trusted-keys"


def registry():
    """HKEY_CURRENT_USER as regedit exports it."""
    export = prefix / "drive_c" / "hkcu.reg"
    export.unlink(missing_ok=True)
    assert run(WINE64, "regedit", "/E", "C:\\hkcu.reg", "HKEY_CURRENT_USER") == 0
    settle()
    return read_reg_export(export)


def classes(keys):
    """The keys and values under Software\\Classes: where Explorer's verbs lie."""
    return {key: values for key, values in keys.items() if key.startswith(CLASSES)}


def ours(keys):
    """Every key or value that names Quillfen or one of its programs."""
    found = []
    for key, values in keys.items():
        if "quillfen" in key.lower():
            found.append(key)
        for name, value in values.items():
            if any(word in f"{name}={value}".lower() for word in ("quillfen", "filecrc")):
                found.append(f"{key}: {name}={value}")
    return found


def flat(keys):
    """Keys and their values as a set, to compare."""
    return {(key, json.dumps(values, sort_keys=True, ensure_ascii=False)) for key, values in keys.items()}


def install(setup):
    check(run(WINE32, str(setup), "/S") == 0, "the silent setup exits with 0")
    settle()


def check_installed(verbs_expected, round_name):
    for name in PAYLOAD:
        installed = install_dir / name
        check(installed.is_file() and installed.read_bytes() == (work / "unpacked" / f"Quillfen-{version}" / name).read_bytes(),
              f"{round_name}: {name} is installed with the ZIP's bytes")
    check((install_dir / "uninstall.exe").is_file(), f"{round_name}: the uninstaller is installed")
    for link, program in SHORTCUTS.items():
        path = start_menu / link
        check(path.is_file() and shell_link_target(path) == f"{install_dir_windows}\\{program}",
              f"{round_name}: the Start-menu shortcut {link} opens {program}")
    keys = registry()
    check(classes(keys) == verbs_expected, f"{round_name}: Explorer's verbs are exactly what filecrcw.exe --register writes:\n"
          f"{json.dumps(classes(keys), ensure_ascii=False, indent=1)}")
    entry = keys.get(UNINSTALL_KEY, {})
    expected = {
        "DisplayName": "Quillfen",
        "DisplayVersion": version,
        "Publisher": "Quillfen",
        "DisplayIcon": f"{install_dir_windows}\\Quillfen.exe",
        "InstallLocation": install_dir_windows,
        "UninstallString": f'"{install_dir_windows}\\uninstall.exe"',
        "QuietUninstallString": f'"{install_dir_windows}\\uninstall.exe" /S',
        "NoModify": 1,
        "NoRepair": 1,
    }
    for name, value in expected.items():
        check(entry.get(name) == value, f"{round_name}: Installed apps' {name} is {value!r}, not {entry.get(name)!r}")
    size = sum(path.stat().st_size for path in install_dir.iterdir() if path.is_file())
    check(isinstance(entry.get("EstimatedSize"), int) and abs(entry["EstimatedSize"] - size / 1024) <= len(PAYLOAD) + 1,
          f"{round_name}: Installed apps' EstimatedSize {entry.get('EstimatedSize')} KB is the {size} bytes installed")
    return entry


def uninstall(entry):
    """The quiet uninstall, run as Installed apps and winget run it: its
    QuietUninstallString, in Windows' own form."""
    command = shlex.split(entry["QuietUninstallString"].replace("\\", "/"))
    program = command[0].replace("C:/", str(prefix / "drive_c") + "/")
    check(run(WINE32, program, *command[1:]) == 0, "the quiet uninstall exits with 0")
    settle()


def check_removed(before, round_name):
    keys = registry()
    check(not ours(keys), f"{round_name}: no key or value of ours is left: {ours(keys)}")
    changed = sorted(flat(classes(keys)) ^ flat(classes(before)))
    check(not changed, f"{round_name}: Software\\Classes is as before the setup, not: {changed}")
    for link in SHORTCUTS:
        check(not (start_menu / link).exists(), f"{round_name}: the shortcut {link} is gone")


def check_lists():
    """SHA256SUMS and the manifests name the files' own digests."""
    archive = work / f"Quillfen-{version}.zip"
    setup = work / f"Quillfen-{version}-setup.exe"
    digests = {path.name: hashlib.sha256(path.read_bytes()).hexdigest() for path in (archive, setup)}
    check((work / "SHA256SUMS").read_text() == "".join(f"{digests[name]}  {name}\n" for name in digests),
          "SHA256SUMS lists the ZIP's and the setup's digests")
    winget = work / "winget" / "manifests" / "q" / "Quillfen" / "Quillfen" / version
    manifests = {path.name: yaml.safe_load(path.read_text(encoding="utf-8")) for path in winget.glob("*.yaml")}
    check(sorted(manifests) == ["Quillfen.Quillfen.installer.yaml", "Quillfen.Quillfen.locale.zh-CN.yaml",
                                "Quillfen.Quillfen.yaml"], f"the winget manifest set: {sorted(manifests)}")
    for name, manifest in manifests.items():
        check(manifest.get("PackageIdentifier") == "Quillfen.Quillfen" and manifest.get("PackageVersion") == version
              and manifest.get("ManifestVersion") == "1.6.0", f"{name} names the package, its version and manifest 1.6.0")
    installer = manifests.get("Quillfen.Quillfen.installer.yaml", {})
    check(installer.get("InstallerType") == "nullsoft" and installer.get("Scope") == "user",
          "winget installs the nullsoft setup for the user")
    entries = installer.get("Installers", [{}])
    check(len(entries) == 1 and entries[0].get("InstallerSha256") == digests[setup.name].upper()
          and entries[0].get("InstallerUrl", "").endswith("/" + setup.name), "winget's InstallerSha256 is the setup's")
    check(manifests.get("Quillfen.Quillfen.yaml", {}).get("DefaultLocale") == "zh-CN" and
          manifests.get("Quillfen.Quillfen.locale.zh-CN.yaml", {}).get("ManifestType") == "defaultLocale",
          "the version manifest names the default locale's")
    scoop = json.loads((work / "scoop" / "quillfen.json").read_text(encoding="utf-8"))
    check(scoop.get("hash") == digests[archive.name] and scoop.get("url", "").endswith("/" + archive.name),
          "Scoop's hash is the ZIP's")
    check(scoop.get("version") == version and scoop.get("extract_dir") == f"Quillfen-{version}" and
          scoop.get("bin") == "filecrc.exe" and
          scoop.get("shortcuts") == [["Quillfen.exe", "Quillfen"], ["filecrcw.exe", "Quillfen 校验"]],
          f"Scoop's manifest: the ZIP's top folder, filecrc.exe on the path, the two windows' shortcuts: {scoop}")


def main():
    setup = work / f"Quillfen-{version}-setup.exe"
    check_lists()
    before = registry()
    check(not ours(before), f"the fresh prefix holds nothing of ours: {ours(before)}")

    # What filecrcw.exe --register writes, its path then made the installed one.
    staged = work / "unpacked" / f"Quillfen-{version}" / "filecrcw.exe"
    check(run(WINE32, str(staged), "--register", "--quiet") == 0, "filecrcw.exe --register --quiet exits with 0")
    settle()
    staged_windows = "Z:" + str(staged).replace("/", "\\")
    verbs = json.loads(json.dumps(classes(registry()), ensure_ascii=False).replace(
        json.dumps(staged_windows)[1:-1], json.dumps(f"{install_dir_windows}\\filecrcw.exe")[1:-1]))
    check(any("filecrcw.exe" in json.dumps(values) for values in verbs.values()), "filecrcw.exe --register writes verbs")
    check(run(WINE32, str(staged), "--unregister", "--quiet") == 0, "filecrcw.exe --unregister --quiet exits with 0")
    settle()

    # A fresh install, taken away again: not even the folder stays.
    install(setup)
    entry = check_installed(verbs, "first install")
    uninstall(entry)
    check(not install_dir.exists(), "the uninstall leaves no folder")
    check_removed(before, "first uninstall")

    # Installed again, then with the user's own files beside it and a
    # damaged program, installed over: the upgrade mends it in place.
    install(setup)
    report = install_dir / "报告.txt"
    report.write_text("saved by the user")
    trusted_keys.mkdir(parents=True)
    (trusted_keys / "release.pub").write_text("a key the user trusts")
    (install_dir / "Quillfen.exe").write_bytes(b"damaged")
    (start_menu / "Quillfen.lnk").unlink()
    install(setup)
    entry = check_installed(verbs, "second install over the first")

    uninstall(entry)
    check(sorted(path.name for path in install_dir.iterdir()) == ["报告.txt"] and report.read_text() == "saved by the user",
          "the uninstall keeps the user's report in the folder, and nothing else")
    check((trusted_keys / "release.pub").read_text() == "a key the user trusts", "the uninstall keeps the keys the user trusts")
    check_removed(before, "second uninstall")

    if failures:
        print(f"{len(failures)} checks failed")
        return 1
    print("the setup installs, upgrades and uninstalls as it should; the manifests name the files' digests")
    return 0


if __name__ == "__main__":
    sys.exit(main())
