// The release archives the benchmark verifies in place against 7z t: the
// large folder's files and their manifest, packed by 7-Zip once stored and
// once deflated; real, compressible modules packed at 7-Zip's default level;
// and Windows modules packed with Deflate64 (timed on one worker). Each is a
// fixture of its own (fixtures.h), kept in the fixture folder for later runs.
#pragma once

#include "bench_files.h"
#include "bench_options.h"
#include "host_tool.h"
#include "report.h"

#include <string>
#include <vector>

struct ArchiveFixture {
    const char* kind;    // "stored", "deflated", "modules" or "deflate64"
    std::wstring folder; // holds the archive alone, as 7z t gets ./*.zip
    std::wstring path;
    size_t files = 0;    // that its manifest lists
    uint64_t bytes = 0;  // their bytes, as they come out
    std::string failure; // why it could not be made; empty when it is there
};

// Makes the archives that are not there yet, through `host` (before anything
// is measured); `large` is null when the large folder could not be made. An
// archive that cannot be made is reported as failed, and the others are made.
std::vector<ArchiveFixture> PrepareArchives(Report& report, const std::wstring& root, const FixtureFolder* large,
                                            const Options& options, const HostTool& host);

// Times the archives that were made in turns against 7z t, and prints their
// lines and closing lines.
void RunArchivePart(Report& report, const std::vector<ArchiveFixture>& archives, const PeerRunner& peers,
                    const Options& options);
