// The large and the small folder from the page cache: generation and
// verification as filecrc runs them against the read and CRC limits, 7-Zip
// and RHash, and the shipped 32-bit filecrc.exe against its bound, taking
// turns over the rounds.
#pragma once

#include "bench_files.h"
#include "bench_options.h"
#include "host_tool.h"
#include "report.h"

#include <vector>

// Reads every fixture once (into the cache) and takes its checksum.
CrcTable WarmUp(const FixtureFolder& folder, std::vector<BYTE>& buffer);

// The seconds that the 32-bit bound spent reading and taking CRCs.
struct BoundSplit {
    double read = 0;
    double crc = 0;
};

// Seconds per round of each measurement; `crc` covers as many bytes as the
// folder holds. gen32, bound32 and gen64 (the x86_64 filecrc.exe) stay empty
// when the shipped 32-bit build is left out, and a failed measurement's too;
// bound32Splits holds what the bound reports of its measured rounds.
struct Timings {
    std::vector<double> gen, verify, inTurn, read, workersRead, workersCrc, crc, crcPclmul, crcVpclmul, crcPiece, crcPiecePclmul, crcPieceVpclmul,
        limit, mapped, sevenZip, rhash, gen32, bound32, gen64;
    std::vector<BoundSplit> bound32Splits;
};

// The folder's measurements over `rounds` rounds; `withCrc`: the CRC paths
// and the mapped files too. `folderName` names the folder in failures.
Timings TimeFolder(Report& report, const char* folderName, const FixtureFolder& folder, const CrcTable& expected,
                   const PeerRunner& peers, std::vector<BYTE>& buffer, bool withCrc, const Options& options, int rounds);

// The large folder's lines (and, with the shipped build, its lines), and its
// closing lines.
void PrintLargeFolder(Report& report, const FixtureFolder& large, const Timings& big, const Options& options);
// The small folder's lines.
void PrintSmallFolder(const FixtureFolder& small, const Timings& many, const Options& options);

// A filecrc.exe generate over the folder, from its start to its end.
double TimeConsoleGeneration(const PeerRunner& peers, const FixtureFolder& folder, const std::wstring& filecrc,
                             const CrcTable& expected, const char* who);
// One generation over the folder on `workers` (0: the dialog's way), its
// manifest checked against `expected`.
double TimeGeneration(const FixtureFolder& folder, const CrcTable& expected, unsigned workers);
// A host checksum program over the folder, its report checked.
double TimePeer(const PeerRunner& peers, const FixtureFolder& folder, const std::wstring& program,
                const std::vector<std::wstring>& arguments, const CrcTable& expected, const char* who);

extern const std::vector<std::wstring> k7zipHashArgs; // 7z h -scrcCRC32
