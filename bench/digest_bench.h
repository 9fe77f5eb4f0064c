// The digest part of the benchmark: a SHA-256 list of the large folder as
// filecrc export writes it, with one worker and with every worker, against
// sha256sum and rhash --sha256 over the same files, as one process and as
// one process a core (each over its share of the files), all whole
// processes timed from start to end and taking turns; the CRC-32
// verification of the same folder beside them for scale; and, for what the
// hashing itself costs, SHA-256 through the programs' hasher (libgcrypt)
// and through CNG in this process on one core, against what OpenSSL
// (openssl speed sha256) takes from one core.
#pragma once

#include "bench_files.h"
#include "bench_options.h"
#include "host_tool.h"
#include "report.h"

#include <string>
#include <vector>

// Seconds per round of each contender; a failed one's stay empty.
struct DigestTimings {
    std::vector<double> exportOne, exportAll, verify, sha256sum, sha256sumAll, rhash, rhashAll, gcrypt, cng;
    std::vector<double> gcryptCpu, cngCpu; // the CPU seconds of each round of the hash on its own
    uint64_t hashBytes = 0;                // what one such round hashes
    double coreBytesPerSecond = 0; // openssl speed sha256, a CPU second of one core; 0 when it failed
};

// The folder must be stamped (filecrc.txt). `wrapper` is bench-peer.sh's
// Windows path (bench-split.sh lies beside it); `scratch` takes the lists.
DigestTimings TimeDigests(Report& report, const FixtureFolder& large, const PeerRunner& peers,
                          const std::wstring& wrapper, const std::wstring& scratch, const Options& options, int rounds);

// The "digest:" lines, and the closing line of the best rounds.
void PrintDigests(Report& report, const FixtureFolder& large, const DigestTimings& timings);
