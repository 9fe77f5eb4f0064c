#!/usr/bin/python3
"""One line per attack kind among saved failures: which readers were fooled
and one archive that shows it.  summarize.py FAILURES_FOLDER"""
import glob
import os
import re
import sys

ATTACKS = r"(second-directory|end-in-comment|zip64-locator-elsewhere|count-hides-entry|local-between|local-in-front|deflate-ends-early|" \
          r"stored-descriptor-signature|two-zip64-blocks|unicode-path|name-alias|unmarked-name)[^,]*"
kinds = {}
for text in sorted(glob.glob(os.path.join(sys.argv[1], "*.txt"))):
    with open(text, encoding="utf-8") as f:
        lines = f.read().splitlines()
    found = re.search(ATTACKS, lines[1])
    kind = found.group(0) if found else lines[1][len("kinds: "):]
    fooled = sorted({line.split()[0] for line in lines[6:] if ":other" in line})
    entry = kinds.setdefault(kind, [0, set(), text])
    entry[0] += 1
    entry[1].update(fooled)
    if len(lines[1]) < len(open(entry[2], encoding="utf-8").read().splitlines()[1]):
        entry[2] = text
for kind, (count, fooled, text) in sorted(kinds.items()):
    print("- %s (%d): fooled %s; %s" % (kind, count, ", ".join(sorted(fooled)), text[:-4] + ".zip"))
