#!/usr/bin/env bash
# Empties the page cache, so that the next timed run reads its files from
# disk. Needs root. The benchmark runs it through bench-peer.sh before each
# run of its cold part; the file names that it passes on are not used.
sync && echo 3 >/proc/sys/vm/drop_caches
