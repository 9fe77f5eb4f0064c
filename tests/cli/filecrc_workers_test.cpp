// filecrc with several workers: the same manifest bytes, the same reports
// and the same failures as with one, whatever the count of workers and
// however the files' sizes fall against the pieces they are read in.
#include "filecrc_runner.h"
#include "temp_folder.h"

#include "checksums/checksum_workers.h"
#include "manifest/crc32.h"
#include "manifest/generate.h"
#include "manifest/manifest_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::wstring>;

// One is in the list too, so an explicit single worker is held to the same expectations as the
// rest. Eight is more than the three files of the failing-volume test, so some runs have workers
// to spare.
const unsigned kWorkerCounts[] = {1, 2, 3, 8};

// The list is taken by value, so the caller's arguments stay as they are: {verify, path} with 3
// workers becomes verify, path, --threads, 3.
std::vector<std::wstring> WithWorkers(std::vector<std::wstring> arguments, unsigned workers)
{
    arguments.push_back(L"--threads");
    arguments.push_back(std::to_wstring(workers));
    return arguments;
}

// Bytes that differ from piece to piece, so that a piece checksummed in the
// wrong place changes the CRC.
std::string Contents(size_t length, unsigned seed)
{
    std::string bytes(length, '\0');
    // The seed makes files of equal length differ, and the same length and seed give the same
    // bytes again, which lets a test recompute a file's CRC without reading it back.
    uint32_t state = 2166136261u ^ seed;
    for (char& byte : bytes) {
        state = state * 16777619u + 12345u;
        // The top byte is taken because the low byte of the state depends only on the low byte
        // before it, and so would repeat within 256 bytes and could make whole pieces alike.
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// More files than workers, of lengths around the piece's, and one file
// many pieces long among them.
void AddManyFilesAndOneLarge(TempFolder& folder)
{
    const size_t piece = kChecksumPiece;
    const size_t lengths[] = {0, 1, 3, 4096, piece - 1, piece, piece + 1, 2 * piece, 100, 7, 65536, 5, 9, 12, 200};
    unsigned seed = 0;
    for (size_t length : lengths) {
        // The seed doubles as the index into the lengths: f0.zip is empty, f1.zip holds one byte
        // and f5.zip is exactly one piece.
        folder.AddFile(L"f" + std::to_wstring(seed) + L".zip", Contents(length, seed));
        ++seed;
        if (seed == 6)
            folder.AddFile(L"large.zip", Contents(9 * piece + 12345, 99));
    }
    folder.AddFile(L"not-listed.txt", "abc");
}

TEST(FilecrcWorkers, GenerateWritesTheDialogsBytesOnAnyCountOfWorkers)
{
    TempFolder folder;
    AddManyFilesAndOneLarge(folder);
    // The reference comes from calling the generator directly, not from the tool, so even the run
    // with one worker is compared with something other than itself.
    ASSERT_EQ(GenerateCrcFile(CString(folder.Path().c_str()), CString(L"3.1"), 0), GenerateOutcome::Succeeded);
    const std::string dialogs = ReadFileBytes(folder.Child(L"filecrc.txt"));

    for (unsigned workers : kWorkerCounts) {
        // Without the deletion, a run that wrote nothing could pass on the manifest left by the
        // round before.
        ASSERT_TRUE(::DeleteFileW(folder.Child(L"filecrc.txt").c_str()));
        const ToolRun run = RunFilecrc(WithWorkers({L"generate", folder.Path(), L"--version", L"3.1"}, workers));
        EXPECT_EQ(run.exitCode, 0u) << workers;
        EXPECT_EQ(run.out, L"生成成功！\r\n") << workers;
        EXPECT_EQ(ReadFileBytes(folder.Child(L"filecrc.txt")), dialogs) << workers << " workers";
    }
}

TEST(FilecrcWorkers, VerifyReportsWhatOneWorkerReportsInTheManifestsOrder)
{
    TempFolder folder;
    AddManyFilesAndOneLarge(folder);
    ASSERT_EQ(RunFilecrc({L"generate", folder.Path(), L"--version", L"3.1", L"--threads", L"1"}).exitCode, 0u);
    // Changed (the large file in its last piece), missing, new, and one file
    // listed twice under two spellings of its name.
    std::string large = ReadFileBytes(folder.Child(L"large.zip"));
    // Flipping one bit keeps the length, so only the checksum of the last piece can give the
    // change away.
    large[large.size() - 1] ^= 1;
    WriteFileBytes(folder.Child(L"large.zip"), large);
    ASSERT_TRUE(::DeleteFileW(folder.Child(L"f3.zip").c_str()));
    folder.AddFile(L"extra.zip", "new");
    // The manifest was written before the files were changed, so its entries still hold the old
    // checksums.
    const std::string written = ReadFileBytes(folder.Child(L"filecrc.txt"));
    const ParsedManifest parsed = ParseManifest(written.data(), written.size());
    ASSERT_EQ(parsed.fault, ManifestFault::None);
    Lines lines = {L"Version:3.1"};
    std::wstring f1;
    for (const ManifestEntry& entry : parsed.entries) {
        lines.push_back(entry.name.Str() + L";" + std::to_wstring(entry.checksum));
        if (entry.name.Str() == L"f1.zip")
            f1 = L"F1.ZIP;" + std::to_wstring(entry.checksum);
    }
    // Added after the loop, so the second spelling stands at the end of the entries, far from
    // f1.zip. It carries the same checksum and must be reported as matching.
    lines.push_back(f1);
    lines.push_back(L"Folder:" + folder.Path());
    WriteFileBytes(folder.Child(L"filecrc.txt"), ManifestBytes(lines));

    // The single-worker report is checked for each kind of result first; otherwise equal outputs
    // could all be wrong in the same way.
    const ToolRun single = RunFilecrc({L"verify", folder.Path(), L"--type", L"zip", L"--threads", L"1"});
    EXPECT_EQ(single.exitCode, 1u);
    EXPECT_NE(single.out.find(L"[已更改] large.zip"), std::wstring::npos) << single.out;
    EXPECT_NE(single.out.find(L"[缺失] f3.zip"), std::wstring::npos) << single.out;
    EXPECT_NE(single.out.find(L"[新增] extra.zip"), std::wstring::npos) << single.out;
    EXPECT_NE(single.out.find(L"[一致] F1.ZIP"), std::wstring::npos) << single.out;
    const ToolRun singleJson = RunFilecrc({L"verify", folder.Path(), L"--json", L"--threads", L"1"});
    for (unsigned workers : kWorkerCounts) {
        const ToolRun run = RunFilecrc(WithWorkers({L"verify", folder.Path(), L"--type", L"zip"}, workers));
        EXPECT_EQ(run.exitCode, single.exitCode) << workers;
        EXPECT_EQ(run.out, single.out) << workers << " workers";
        EXPECT_EQ(run.err, single.err) << workers;
        EXPECT_EQ(RunFilecrc(WithWorkers({L"verify", folder.Path(), L"--json"}, workers)).outBytes, singleJson.outBytes)
            << workers << " workers";
    }
}

} // namespace

namespace {

// On the failing file system (tests/fuse/failing_fs.py): a file whose
// second piece cannot be read, among files that can.
TEST(FilecrcWorkers, AFileThatFailsInItsSecondPieceFailsAsWithOneWorker)
{
    const std::wstring volume = FailingVolume();
    if (volume.empty())
        GTEST_SKIP() << "no failing file system: this machine could not mount the FUSE file system";
    TempFolder folder(volume);
    // The number in the name is the offset at which reads begin to fail, here the start of the
    // second piece. The leading b places the file between a.zip and c.zip.
    const std::wstring failing = L"b-fails-from-" + std::to_wstring(kChecksumPiece) + L".zip";
    folder.AddFile(L"a.zip", "abc");
    folder.AddFile(failing, Contents(3 * kChecksumPiece, 1));
    folder.AddFile(L"c.zip", Contents(2 * kChecksumPiece + 1, 2));
    const std::wstring readError = L"访问 " + folder.Child(failing) + L" 时遇到硬件 I/O 错误。";

    for (unsigned workers : kWorkerCounts) {
        const ToolRun run = RunFilecrc(WithWorkers({L"generate", folder.Path(), L"--version", L"1.0"}, workers));
        EXPECT_EQ(run.exitCode, 5u) << workers;
        EXPECT_EQ(run.out, L"") << workers;
        EXPECT_EQ(run.err, readError + L"\r\n") << workers;
        // With several workers c.zip may be checksummed before the failure is known, yet neither
        // its entry nor a Folder line may appear.
        EXPECT_EQ(ReadFileBytes(folder.Child(L"filecrc.txt")), ManifestBytes({L"Version:1.0", L"a.zip;891568578"}))
            << workers << " workers: the entries before the failing file, and no more";
    }

    const uint32_t c = CalcCrc32(Contents(2 * kChecksumPiece + 1, 2).data(), 2 * kChecksumPiece + 1);
    // Generating stops at the unreadable file, so the full manifest is written by hand. The
    // checksum 1 is a filler: the file is expected to be reported as unreadable, not as changed.
    WriteFileBytes(folder.Child(L"filecrc.txt"),
                   ManifestBytes({L"Version:1.0", L"a.zip;891568578", failing + L";1", L"c.zip;" + std::to_wstring(c),
                                  L"Folder:" + folder.Path()}));
    for (unsigned workers : kWorkerCounts) {
        const ToolRun run = RunFilecrc(WithWorkers({L"verify", folder.Path()}, workers));
        // Unlike generate, which exits with 5, verify carries on past the read error, puts its
        // text in the report and exits with 1. The totals count a.zip and c.zip as matching and
        // one file as unreadable.
        EXPECT_EQ(run.exitCode, 1u) << workers;
        EXPECT_EQ(run.out, JoinedLines({L"清单版本：1.0", L"[一致] a.zip", L"[无法读取] " + failing + L"：" + readError,
                                        L"[一致] c.zip", L"一致 2 个，已更改 0 个，缺失 0 个，无法读取 1 个", L"校验未通过！"}))
            << workers << " workers";
    }
}

} // namespace
