#include "scale_bench.h"

#include "bench_files.h"
#include "fixtures.h"
#include "report.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr size_t kSmallFileSize = size_t(4) << 10;
constexpr int kFolderSizes[2] = {2000, 20000};

// The bytes of a manifest of `text`'s lines.
std::string ManifestBytesOf(const std::wstring& text)
{
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return bytes;
}

// A manifest of `entries` lines naming files that do not exist; with
// `badLine`, the entries are followed by one line no manifest may hold.
std::string ManifestOfMissingFiles(int entries, bool badLine)
{
    std::wstring text = L"Version:bench\r\n";
    wchar_t line[64] = {};
    for (int index = 0; index < entries; ++index) {
        ::wsprintfW(line, L"missing%07d.zip;%u\r\n", index, 4000000000u + static_cast<unsigned>(index));
        text += line;
    }
    if (badLine)
        text += L"bad.zip;12a\r\n";
    text += L"Folder:D:\\bench\r\n";
    return ManifestBytesOf(text);
}

// Writes `bytes` to `path` unless it holds as many already.
void WriteUnlessThere(const std::wstring& path, const std::string& bytes)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeHigh == 0 &&
        data.nFileSizeLow == bytes.size())
        return;
    FixtureNote(path, "writing " + Megabytes(bytes.size()));
    WriteFileWhole(path, bytes);
}

ManifestLoad LoadOf(const std::wstring& root, const wchar_t* name, int entries, bool badLine)
{
    const std::wstring folder = root + L"\\" + name;
    CreateFolder(folder);
    const std::string bytes = ManifestOfMissingFiles(entries, badLine);
    WriteUnlessThere(folder + L"\\filecrc.txt", bytes);
    ManifestLoad load;
    load.entries = entries;
    load.bytes = bytes.size();
    load.badLine = badLine ? entries + 2 : 0;
    load.use = MeasureInChild(L"verify", folder, root);
    if (load.use.faultLine != load.badLine)
        throw std::runtime_error("the verification of " + Utf8(folder) + " named line " +
                                 std::to_string(load.use.faultLine) + ", not " + std::to_string(load.badLine));
    return load;
}

void PrintLoad(const ManifestLoad& load)
{
    const size_t growth = load.use.peak > load.use.atStart ? load.use.peak - load.use.atStart : 0;
    const std::string fault =
        load.badLine ? Format("; line %d reported, no listed file looked for", load.use.faultLine) : std::string();
    Line("manifest: %d entries, %.1f MiB: %.2f s, working set grew by %.1f MiB, %.2f times the manifest%s",
         load.entries, MiB(load.bytes), load.use.seconds, MiB(growth), double(growth) / double(load.bytes),
         fault.c_str());
}

// The new side of a diff against ManifestOfMissingFiles(entries): every
// third name in upper case (the same file to the pairing), and of every
// tenth of the entries one name changed, one dropped and one added.
std::string NewerManifest(int entries)
{
    std::wstring text = L"Version:bench 2\r\n";
    wchar_t line[64] = {};
    const int every = entries / 10;
    for (int index = 0; index < entries; ++index) {
        if (index % every == 1)
            continue;
        const unsigned checksum = 4000000000u + static_cast<unsigned>(index) + (index % every == 2 ? 1u : 0u);
        ::wsprintfW(line, index % 3 == 0 ? L"MISSING%07d.ZIP;%u\r\n" : L"missing%07d.zip;%u\r\n", index, checksum);
        text += line;
        if (index % every == 3) {
            ::wsprintfW(line, L"added%07d.zip;%u\r\n", index, checksum);
            text += line;
        }
    }
    text += L"Folder:D:\\bench 2\r\n";
    return ManifestBytesOf(text);
}

DiffLoad DiffOf(const std::wstring& root, int entries)
{
    const std::wstring folder = root + L"\\diff" + std::to_wstring(entries);
    CreateFolder(folder);
    CreateFolder(folder + L"\\old");
    CreateFolder(folder + L"\\new");
    const std::string before = ManifestOfMissingFiles(entries, false);
    WriteUnlessThere(folder + L"\\old\\filecrc.txt", before);
    WriteUnlessThere(folder + L"\\new\\filecrc.txt", NewerManifest(entries));
    DiffLoad load;
    load.entries = entries;
    load.bytes = before.size();
    load.use = MeasureInChild(L"diff", folder, root);
    if (load.use.differences != 30)
        throw std::runtime_error("the diff of " + Utf8(folder) + " found " + std::to_string(load.use.differences) +
                                 " differences, not 30");
    return load;
}

void PrintDiff(const DiffLoads& loads);

} // namespace

ScaleFigures MeasureScale(const std::wstring& root, int rounds)
{
    ScaleFigures figures;
    std::vector<FixtureFolder> folders;
    for (int size = 0; size < 2; ++size) {
        int written = 0;
        const std::wstring name = L"scale" + std::to_wstring(kFolderSizes[size]);
        folders.push_back(PrepareFixture(root + L"\\" + name, L"s", kFolderSizes[size], kSmallFileSize,
                                         10 + static_cast<uint32_t>(size), written));
        figures.files[size] = kFolderSizes[size];
        figures.generate[size] = figures.verify[size] = 1e300;
    }
    // The smaller folder is walked as many times over in each round as it
    // takes to hold as many files as the larger one: both timings then span
    // about as long, and a quiet moment on a shared machine, which a short
    // timing is likelier to fall into whole, favours neither.
    for (int round = 0; round <= rounds; ++round)
        for (int size = 0; size < 2; ++size) {
            const int walks = kFolderSizes[1] / kFolderSizes[size];
            const double files = double(walks) * kFolderSizes[size];
            const double start = Now();
            for (int walk = 0; walk < walks; ++walk)
                Generate(folders[size].path);
            const double generate = Now() - start;
            double verify = 0;
            for (int walk = 0; walk < walks; ++walk)
                verify += TimeMatchingVerification(folders[size].path, kFolderSizes[size]);
            if (round == 0)
                continue;
            figures.generate[size] = std::min(figures.generate[size], generate / files);
            figures.verify[size] = std::min(figures.verify[size], verify / files);
        }
    return figures;
}

void RunManifestLoads(const std::wstring& root)
{
    PrintLoad(LoadOf(root, L"entries10000", 10000, false));
    PrintLoad(LoadOf(root, L"entries100000", 100000, false));
    // 62 bytes an entry line: 1,612,000 of them make 100 MB.
    PrintLoad(LoadOf(root, L"manifest100mb", 1612000, true));
}

void RunDiffLoads(const std::wstring& root)
{
    PrintDiff({DiffOf(root, 10000), DiffOf(root, 100000)});
}

void PrintScale(const ScaleFigures& scale)
{
    const double genRatio = scale.generate[1] / scale.generate[0];
    const double verifyRatio = scale.verify[1] / scale.verify[0];
    Line("scale:  per file, best round: gen %.0f us at %d files, %.0f us at %d (ratio %.2f); verify %.0f us, "
         "%.0f us (ratio %.2f); target <= 1.20: %s",
         scale.generate[0] * 1e6, scale.files[0], scale.generate[1] * 1e6, scale.files[1], genRatio,
         scale.verify[0] * 1e6, scale.verify[1] * 1e6, verifyRatio,
         genRatio <= 1.2 && verifyRatio <= 1.2 ? "met" : "missed");
}

namespace {

void PrintDiff(const DiffLoads& loads)
{
    const DiffLoad& large = loads.hundredThousand;
    const size_t growth = large.use.peak > large.use.atStart ? large.use.peak - large.use.atStart : 0;
    const double perEntry[2] = {loads.tenThousand.use.seconds / loads.tenThousand.entries,
                                large.use.seconds / large.entries};
    Line("diff:   two manifests of %d entries (%.1f MiB each; 10 changed, 10 added, 10 removed, every third "
         "name in upper case): %.3f s, peak working set %.1f MiB (grew by %.1f MiB, %.2f times one manifest); "
         "%d entries %.3f s, per entry at 100,000 to 10,000 %.2f; target < 1 s: %s",
         large.entries, MiB(large.bytes), large.use.seconds, MiB(large.use.peak), MiB(growth),
         double(growth) / double(large.bytes), loads.tenThousand.entries, loads.tenThousand.use.seconds,
         perEntry[1] / perEntry[0], large.use.seconds < 1.0 ? "met" : "missed");
}

} // namespace
