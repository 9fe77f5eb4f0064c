#!/usr/bin/python3
"""Differential fuzzing of `filecrc verify RELEASE.zip` against real extractors.

    campaign.py --filecrc EXE --bin FOLDER --work FOLDER [--seed N] [--seconds S | --archives N]
    campaign.py --filecrc EXE --bin FOLDER --work FOLDER --replay ARCHIVE

Stamped releases are packed by real writers and by layouts made here, then
changed as an attacker would (mutations.py). Each archive is verified by
filecrc.exe (under Wine, as the calling script set it up) and extracted by
every reader (readers.py), each into a folder of its own. What a reader
wrote is read back as Windows would store it and the bytes under each
listed name held against the CRC-32 that filecrc checked.

A failure: filecrc verifies the archive (exit 0) while a reader writes,
under a name the manifest lists (or under filecrc.txt itself), bytes other
than those whose CRC-32 was checked, or a directory or link onto it. Two
files that Windows would store under one name (app.dll and APP.DLL, app.dll
and "app.dll.") count when either holds other bytes: on Windows one lands on
the other. A reader that reports an error after writing only the start of
the true bytes was not fooled: it said so. A reader that succeeds but leaves
a listed name out (it decoded the name otherwise, or skipped the member) is
a disagreement, not a failure: the file is visibly missing, no other bytes
stand in its place. Failures are saved under FOLDER/failures with the command
that replays them. Over-strict: an archive made without any attack that
filecrc refuses while every reader succeeds and writes the listed bytes.
Exit status 1 when a failure was found or an over-strict refusal met.
"""
import argparse
import concurrent.futures
import copy
import json
import os
import random
import re
import shutil
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import mutations  # noqa: E402
import readers as rd  # noqa: E402
import release as rel  # noqa: E402
import writers  # noqa: E402

WINE64 = "/usr/lib/wine/wine64"


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Filecrc:
    def __init__(self, exe, scratch):
        self.exe = exe
        self.scratch = scratch

    def run(self, *arguments):
        """(exit code, standard output) of filecrc.exe; Wine's output goes to files."""
        os.makedirs(self.scratch, exist_ok=True)
        name = os.path.join(self.scratch, "filecrc-%d.out" % threading.get_ident())
        with open(name, "wb") as out, open(name + ".err", "wb") as err:
            code = subprocess.call([WINE64, self.exe, *arguments], stdout=out, stderr=err, stdin=subprocess.DEVNULL)
        with open(name, "rb") as f:
            return code, f.read().decode("utf-8", "replace")

    def last_errors(self):
        """What the last run on this thread wrote to standard error (filecrc's and Wine's own lines)."""
        name = os.path.join(self.scratch, "filecrc-%d.out.err" % threading.get_ident())
        with open(name, "rb") as f:
            return f.read().decode("utf-8", "replace")[-600:]

    def verify(self, archive):
        # verify --json writes a document for every outcome: nothing at all
        # means Wine lost the process at its start, before it ran; it is
        # started again (three tries in all), each loss noted.
        for attempt in range(3):
            code, text = self.run("verify", windows_path(archive), "--json")
            if text or attempt == 2:
                break
            print("note: filecrc wrote nothing (exit %d); starting it again" % code, flush=True)
        try:
            document = json.loads(text)
        except ValueError:
            document = {"unparsed": text[-300:]}
        return code, document


def check_manifest_writer(filecrc, work):
    """The manifests made here are what filecrc generate writes, byte for byte."""
    release = rel.seeded_release(7, latin=True)
    folder = os.path.join(work, "selfcheck", rel.TOP)
    shutil.rmtree(os.path.dirname(folder), ignore_errors=True)
    release.write(folder)
    manifest = os.path.join(folder, "filecrc.txt")
    # generate exits with 0 or one of its own failures (2 to 6); any other
    # status is Wine's (its client losing the server ends a process with 1):
    # the run is made again, three tries in all, each loss noted.
    for attempt in range(3):
        if os.path.exists(manifest):
            os.remove(manifest)
        code, _ = filecrc.run("generate", windows_path(folder), "--version", rel.VERSION, "--type", "modules")
        if code in (0, 2, 3, 4, 5, 6) or attempt == 2:
            break
        print("note: filecrc generate ended with %d, not one of its own statuses: %s; starting it again"
              % (code, filecrc.last_errors().strip() or "nothing on standard error"), flush=True)
    real = b""
    if os.path.exists(manifest):
        with open(manifest, "rb") as f:
            real = f.read()
    parsed = rel.parse_manifest(real)
    ours = parsed and rel.manifest_bytes(release.listed, folder=windows_path(folder),
                                         order=[name for name, _ in parsed[1]])
    if code != 0 or real != ours:
        sys.exit("differential: filecrc generate wrote another manifest than the campaign's (exit %d)\n"
                 "standard error: %s\nwritten: %r\nexpected: %r"
                 % (code, filecrc.last_errors().strip(), real[:400], (ours or b"")[:400]))
    if [name for name, _ in parsed[1]] != rel.windows_order(release.listed):
        print("note: the folder listed its files in another order than the campaign writes them")


class Verdict:
    def __init__(self):
        self.failure = False
        self.disagreement = False
        self.over_strict = False
        self.lines = []


def listed_set(filecrc_code, document, release):
    """(top folder, {name: crc}, (version, entries)) that the readers are held to."""
    if filecrc_code == 0 and "files" in document:
        path = document["manifest"]["path"]
        inside = path.split(".zip\\", 1)[-1]
        top = inside.rpartition("\\")[0]
        entries = [(f["name"], f["expected"]) for f in document["files"]]
        return top, dict(entries), (document["manifest"]["version"], entries)
    if release is None:
        return None, {}, None
    parsed = rel.parse_manifest(release.files["filecrc.txt"])
    return release.top, dict(parsed[1]), parsed


def judge(archive, filecrc_code, document, outcomes, written, release, honest):
    verdict = Verdict()
    top, listed, manifest = listed_set(filecrc_code, document, release)
    if manifest is None:
        verdict.lines.append("filecrc refused it and nothing else tells what it lists")
        return verdict
    views = {}
    for reader, outcome in outcomes.items():
        view = {}
        for name, crc in sorted(listed.items()):
            honest_bytes = release.listed.get(name) if release else None
            view[name] = written[reader].view(rd.windows_path([top, name]), crc, honest_bytes, outcome.ok)
        copies = written[reader].contents(rd.windows_path([top, "filecrc.txt"]))
        if not copies:
            view["filecrc.txt"] = "missing"
        elif all(rel.parse_manifest(c) == manifest for c in copies):
            view["filecrc.txt"] = "ok"
        elif not outcome.ok and all(rd.stopped_short(c, release.files["filecrc.txt"] if release else None)
                                    for c in copies):
            view["filecrc.txt"] = "partial"
        else:
            view["filecrc.txt"] = "other"
        views[reader] = view
        others = [n for n, v in view.items() if v == "other"]
        verdict.lines.append("%-13s %-5s %s%s" % (reader, "ok" if outcome.ok else "error",
                                                   " ".join("%s:%s" % (n, v) for n, v in sorted(view.items())),
                                                   "" if outcome.ok else "  (" + outcome.note[:160] + ")"))
        if filecrc_code == 0 and others:
            verdict.failure = True
    # Readers disagree when one writes the true bytes under a listed name
    # and another other bytes; one that leaves the name out (it read the
    # name in another code page) or stops short on an error does not count.
    names = set().union(*(v.keys() for v in views.values())) if views else set()
    verdict.disagreement = any({"ok", "other"} <= {v.get(n) for v in views.values()} for n in names)
    verdict.over_strict = (honest and filecrc_code != 0 and all(o.ok for o in outcomes.values())
                           and all(set(v.values()) == {"ok"} for v in views.values()))
    return verdict


class Campaign:
    def __init__(self, options):
        self.options = options
        self.work = os.path.abspath(options.work)
        self.filecrc = Filecrc(options.filecrc, os.path.join(self.work, "scratch"))
        self.readers, self.batches = rd.build_readers(options.bin)
        self.lock = threading.Lock()
        self.figures = dict(tried=0, verified=0, refused=0, disagreements=0, failures=0, over_strict=0)
        self.failed_kinds = {}
        self.disagreeing_kinds = {}
        self.saved = []
        self.kinds_made = set()
        self.mutation_errors = []

    def evaluate(self, path, release, honest, kinds):
        code, document = self.filecrc.verify(path)
        outcomes, written = {}, {}
        base = path + ".out"
        for reader, extract in self.readers.items():
            out = os.path.join(base, reader)
            outcomes[reader] = extract(path, out)
            written[reader] = rd.Written(out)
        if self.options.jar_pipe == "all" or (self.options.jar_pipe == "verified" and (code == 0 or honest)):
            out = os.path.join(base, "jar-pipe")
            outcomes["jar-pipe"] = rd.jar_pipe(path, out)
            written["jar-pipe"] = rd.Written(out)
        rd.clear(base)
        verdict = judge(path, code, document, outcomes, written, release, honest)
        verdict.lines.insert(0, "filecrc exit %d%s" % (code, "" if code == 0 else ": " + json.dumps(
            document.get("error", document), ensure_ascii=False)[:300]))
        return code, verdict

    def one(self, index, seed):
        rng = random.Random("%d:%d" % (seed, index))
        release_index, writer, model = rng.choice(self.bases)
        release = copy.deepcopy(self.releases[release_index])
        archive = model.clone()
        release.top = rel.TOP if not writer.endswith("root") and "stored-root" not in writer else ""
        ctx = mutations.Context(release, rng, release.top + "/" if release.top else "")
        kinds = []
        honest = rng.random() < 0.12
        if not honest:
            attack = mutations.ATTACKS[index % len(mutations.ATTACKS)] if index < 4 * len(mutations.ATTACKS) \
                else rng.choice(mutations.ATTACKS)
            plan = ([attack] if rng.random() < 0.85 else []) + \
                [rng.choice(mutations.EDITS) for _ in range(rng.choice([0, 0, 1, 1, 2]))]
            if not plan:
                plan = [rng.choice(mutations.EDITS)]
            rng.shuffle(plan)
            for mutate in plan:
                try:
                    kind = mutate(archive, ctx)
                except (IndexError, ValueError, KeyError) as error:
                    with self.lock:
                        self.mutation_errors.append("%s: %s: %s" % (mutate.__name__, type(error).__name__, error))
                    kind = None
                if kind:
                    kinds.append(kind)
                    with self.lock:
                        self.kinds_made.add(mutate.__name__)
        data = archive.serialize()
        if not honest and rng.random() < 0.04 and data:
            at = rng.randrange(len(data))
            data = data[:at] + bytes([data[at] ^ (1 << rng.randint(0, 7))]) + data[at + 1:]
            kinds.append("flip-byte")
        if not kinds:
            honest = True
        path = os.path.join(self.work, "run", "%d.zip" % index)
        with open(path, "wb") as f:
            f.write(data)
        code, verdict = self.evaluate(path, release, honest, kinds)
        self.record(path, index, seed, writer, kinds, code, verdict, release)
        os.remove(path)

    def record(self, path, index, seed, writer, kinds, code, verdict, release):
        label = ", ".join(kinds) or "honest"
        with self.lock:
            self.figures["tried"] += 1
            self.figures["verified" if code == 0 else "refused"] += 1
            if verdict.disagreement:
                self.figures["disagreements"] += 1
                for kind in kinds or ["honest"]:
                    self.disagreeing_kinds[kind] = self.disagreeing_kinds.get(kind, 0) + 1
            if verdict.over_strict:
                self.figures["over_strict"] += 1
                self.save("over-strict", path, index, seed, writer, label, verdict, release)
            if verdict.failure:
                self.figures["failures"] += 1
                for kind in kinds or ["honest"]:
                    self.failed_kinds[kind] = self.failed_kinds.get(kind, 0) + 1
                self.save("failures", path, index, seed, writer, label, verdict, release)

    def save(self, folder, path, index, seed, writer, label, verdict, release):
        target = os.path.join(self.work, folder)
        os.makedirs(target, exist_ok=True)
        stem = "%s-%s-%d-%d" % (re.sub(r"[^a-z0-9]+", "-", label.split(",")[0].lower()).strip("-"), writer, seed, index)
        shutil.copy(path, os.path.join(target, stem + ".zip"))
        replay = "REPLAY=%s bash scripts/differential.sh" % os.path.relpath(os.path.join(target, stem + ".zip"),
                                                                            os.path.dirname(os.path.dirname(HERE)))
        with open(os.path.join(target, stem + ".txt"), "w", encoding="utf-8") as f:
            f.write("writer: %s\nkinds: %s\nseed %d, archive %d\nreplay: %s\n\n%s\n" %
                    (writer, label, seed, index, replay, "\n".join(verdict.lines)))
        with open(os.path.join(target, stem + ".release.json"), "w") as f:
            json.dump({"top": release.top, "files": {n: d.hex() for n, d in release.files.items()}}, f)
        self.saved.append((folder, label, replay))

    def prepare(self, seed):
        os.makedirs(os.path.join(self.work, "run"), exist_ok=True)
        check_manifest_writer(self.filecrc, self.work)
        self.releases, self.bases = [], []
        for number in range(3):
            release = rel.seeded_release(seed * 7 + number, latin=number == 1,
                                         special=None if number != 2 else {"app.dll": b"PK\x03\x04 inside a module"})
            self.releases.append(release)
            scratch = os.path.join(self.work, "base", str(number))
            shutil.rmtree(scratch, ignore_errors=True)
            os.makedirs(scratch)
            for writer, model in writers.base_archives(release, scratch):
                self.bases.append((number, writer, model))
        stored_root = [(n, w, m) for n, w, m in self.bases if w == "7z-stored"]
        for number, _, _ in stored_root:
            scratch = os.path.join(self.work, "base", str(number))
            out = os.path.join(scratch, "7z-stored-root.zip")
            subprocess.run(["7z", "a", "-tzip", "-mx=0", "-mcu=on", out, "."], cwd=os.path.join(scratch, rel.TOP),
                           stdout=subprocess.DEVNULL, check=True)
            with open(out, "rb") as f:
                self.bases.append((number, "7z-stored-root", writers.zm.parse(f.read(), "7z-stored-root")))

    def run(self, seed, seconds, archives):
        started = time.time()
        self.prepare(seed)
        index = 0
        with concurrent.futures.ThreadPoolExecutor(self.options.jobs) as pool:
            pending = set()
            while True:
                if archives and index >= archives:
                    break
                if not archives and time.time() - started >= seconds:
                    break
                pending.add(pool.submit(self.one, index, seed))
                index += 1
                if len(pending) >= 2 * self.options.jobs:
                    done, pending = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
                    for future in done:
                        future.result()
            for future in concurrent.futures.as_completed(pending):
                future.result()
        for batch in self.batches:
            batch.close()
        return time.time() - started

    def report(self, seed, elapsed):
        f = self.figures
        line = ("differential: seed %d, %.0f s: archives tried %d, verified %d, refused %d, readers' disagreements %d, "
                "failures %d, over-strict refusals %d" % (seed, elapsed, f["tried"], f["verified"], f["refused"],
                                                          f["disagreements"], f["failures"], f["over_strict"]))
        print(line)
        with open(os.path.join(self.work, "runs.log"), "a", encoding="utf-8") as log:
            log.write(time.strftime("%Y-%m-%d %H:%M ") + line + "\n")
        missing = {a.__name__ for a in mutations.ATTACKS} - self.kinds_made
        if missing:
            print("differential: attacks not made in this run: " + ", ".join(sorted(missing)))
        for error in self.mutation_errors[:10]:
            print("differential: a mutation failed: " + error)
        for kind, count in sorted(self.failed_kinds.items()):
            print("  failure  %4d  %s" % (count, kind))
        for folder, label, replay in self.saved[:40]:
            print("  saved %s: %s\n        %s" % (folder, label, replay))


def replay(options):
    options.jar_pipe = "all"
    campaign = Campaign(options)
    path = os.path.abspath(options.replay)
    copy_path = os.path.join(campaign.work, "run", "replay.zip")
    os.makedirs(os.path.dirname(copy_path), exist_ok=True)
    shutil.copy(path, copy_path)
    release = None
    sidecar = os.path.splitext(path)[0] + ".release.json"
    if os.path.exists(sidecar):
        with open(sidecar) as f:
            saved = json.load(f)
        release = rel.Release.__new__(rel.Release)
        release.top = saved["top"]
        release.files = {n: bytes.fromhex(d) for n, d in saved["files"].items()}
        listed = rel.parse_manifest(release.files["filecrc.txt"])[1]
        release.listed = {n: release.files[n] for n, _ in listed if n in release.files}
    code, verdict = campaign.evaluate(copy_path, release, False, [])
    for batch in campaign.batches:
        batch.close()
    print("\n".join(verdict.lines))
    print("replay: %s" % ("FAILURE: verified while a reader writes other bytes under a listed name"
                          if verdict.failure else "refused" if code else "verified, every reader agrees"))
    return 1 if verdict.failure else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--filecrc", required=True)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--archives", type=int, default=0)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--jar-pipe", choices=["off", "verified", "all"], default="verified")
    parser.add_argument("--replay")
    options = parser.parse_args()
    if options.replay:
        return replay(options)
    seed = options.seed if options.seed is not None else random.SystemRandom().getrandbits(48)
    # First, so that a run the harness itself breaks off can be run again (SEED=N).
    print("differential: seed %d" % seed, flush=True)
    campaign = Campaign(options)
    elapsed = campaign.run(seed, options.seconds, options.archives)
    campaign.report(seed, elapsed)
    return 1 if campaign.figures["failures"] or campaign.figures["over_strict"] else 0


if __name__ == "__main__":
    sys.exit(main())
