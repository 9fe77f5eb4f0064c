// The release archives the benchmark verifies in place: the large folder's
// files and their manifest, packed by 7-Zip once stored and once deflated,
// and Windows modules packed with Deflate64, kept in the fixture folder for
// later runs.
#pragma once

#include "bench_files.h"
#include "host_tool.h"

#include <string>
#include <vector>

struct ArchiveFixture {
    const char* kind;   // "stored", "deflated" or "deflate64"
    std::wstring folder; // holds the archive alone, as 7z t gets ./*.zip
    std::wstring path;
};

// Packs the archives that are not there yet; the large folder must hold its
// manifest.
std::vector<ArchiveFixture> PrepareArchives(const std::wstring& root, const FixtureFolder& large, const PeerRunner& peers);

// A release of real, compressible modules: the .dll and .exe files of the
// host folder `modulesDir` copied into the fixture folder, stamped, and
// packed by 7-Zip (deflate, its default level), kept for later runs.
// `files` receives how many files the manifest lists, `bytes` their total.
ArchiveFixture PrepareModulesArchive(const std::wstring& root, const std::wstring& modulesDir, const PeerRunner& peers,
                                     size_t& files, uint64_t& bytes);
// The Deflate64 archive: Windows modules (they pack about 3 to 1, as real
// releases do) copied into a folder under names that the "zip" selection
// takes, stamped, and packed by 7-Zip with -mm=Deflate64.
struct Deflate64Fixture {
    ArchiveFixture archive;
    size_t files = 0;
    uint64_t bytes = 0; // of the modules, as they come out
};
Deflate64Fixture PrepareDeflate64Archive(const std::wstring& root, const PeerRunner& peers);

// Seconds for one verification of the archive in place, as filecrc verify
// does it (on `workers`; 0: each member in turn); every one of its `files`
// listed files must match.
double TimeArchiveVerification(const std::wstring& archive, size_t files, unsigned workers);

// Seconds for `7z t` of the archive, which must find it sound.
double TimeSevenZipTest(const PeerRunner& peers, const ArchiveFixture& archive);
