// filecrc and a file that another program holds open without sharing, as a
// build step, a virus scanner or the search indexer does: generate waits for
// it a while; a file still held is listed with 0, as the dialog lists it,
// named on standard error and in JSON, and the run exits with 6. The holder
// is another process (hold_file.exe, built beside these tests).
#include "filecrc_runner.h"
#include "handle.h"
#include "start_process.h"
#include "temp_folder.h"

#include "manifest/folder_scan.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;
using Lines = std::vector<std::wstring>;

const wchar_t* const kHolderWorkerCounts[] = {L"1", L"4"};
const std::string kHeldBytes = "123456789";
const std::wstring kHeldCrc = L"3421780262";
const std::string kOtherBytes = "abc";
const std::wstring kOtherCrc = L"891568578";

std::wstring HolderPath()
{
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"hold_file.exe";
}

// hold_file.exe holding `path` from construction on: until destruction, or,
// given a marker, until `releaseAfterMs` after the marker file appears.
// Construction returns once the holder has the file open.
class HeldFile {
public:
    explicit HeldFile(const std::wstring& path, const std::wstring& marker = {}, unsigned releaseAfterMs = 0)
        : m_name(L"quillfen-held-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++s_count)),
          m_held(::CreateEventW(nullptr, TRUE, FALSE, (m_name + L"-held").c_str())),
          m_release(::CreateEventW(nullptr, TRUE, FALSE, (m_name + L"-release").c_str()))
    {
        std::wstring commandLine = QuoteArgument(HolderPath()) + L" " + QuoteArgument(path) + L" " + m_name;
        if (!marker.empty())
            commandLine += L" --release-after " + QuoteArgument(marker) + L" " + std::to_wstring(releaseAfterMs);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!StartProcess(nullptr, commandLine, false, CREATE_NO_WINDOW, startup, process))
            throw std::runtime_error("cannot start hold_file.exe, error " + std::to_string(::GetLastError()));
        *m_process.Receive() = process.hProcess;
        ::CloseHandle(process.hThread);
        // The holder holds the file, or has ended without it.
        const HANDLE either[] = {m_held.Get(), m_process.Get()};
        if (::WaitForMultipleObjects(2, either, FALSE, 60000) != WAIT_OBJECT_0)
            throw std::runtime_error("hold_file.exe did not come to hold the file");
    }

    ~HeldFile()
    {
        ::SetEvent(m_release.Get());
        ::WaitForSingleObject(m_process.Get(), 60000);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // Waits for the holder to let go of the file (a timed release).
    bool Released() const { return ::WaitForSingleObject(m_process.Get(), 60000) == WAIT_OBJECT_0; }

private:
    static inline unsigned s_count = 0;
    std::wstring m_name;
    Handle m_held;
    Handle m_release;
    Handle m_process;
};

// A release folder with the held file among two others.
struct HeldFolder {
    TempFolder folder;
    std::wstring held;

    HeldFolder()
    {
        folder.AddFile(L"a.zip", kOtherBytes);
        held = folder.AddFile(L"held.zip", kHeldBytes);
        folder.AddFile(L"c.zip", kOtherBytes);
    }

    std::wstring Manifest() const { return folder.Child(L"filecrc.txt"); }
    // The ZIP files' names and checksums in the order the system lists them,
    // the held file's given.
    std::vector<std::pair<std::wstring, std::wstring>> Entries(const std::wstring& heldCrc) const
    {
        std::vector<std::pair<std::wstring, std::wstring>> entries;
        ForEachSelectedFile(CString(folder.Path().c_str()), 0, PathReach::AnyLength, [&](const WIN32_FIND_DATAW& file) {
            const std::wstring name = file.cFileName;
            entries.emplace_back(name, name == L"held.zip" ? heldCrc : kOtherCrc);
        });
        return entries;
    }
    std::string ManifestWith(const std::wstring& heldCrc) const
    {
        Lines lines = {L"Version:1.0"};
        for (const auto& [name, crc] : Entries(heldCrc))
            lines.push_back(name + L";" + crc);
        lines.push_back(L"Folder:" + folder.Path());
        return ManifestBytes(lines);
    }
    // JSON's files, the held one with 0.
    json FilesWithHeldUnopened() const
    {
        json files = json::array();
        for (const auto& [name, crc] : Entries(L"0"))
            files.push_back({{"name", Utf8(name)}, {"crc", std::stoul(crc)}});
        return files;
    }
    std::vector<std::wstring> Generate(const wchar_t* workers, bool asJson = false) const
    {
        std::vector<std::wstring> arguments = {L"generate", folder.Path(), L"--version", L"1.0", L"--threads", workers};
        if (asJson)
            arguments.push_back(L"--json");
        return arguments;
    }
};

TEST(FilecrcHeldFile, GenerateListsAFileHeldThroughoutWithZeroNamesItAndExitsWith6)
{
    // Each worker count, as text and as JSON, on a release of its own whose
    // file is held throughout.
    struct Case {
        const wchar_t* workers;
        bool asJson;
    };
    std::vector<Case> cases;
    for (const wchar_t* workers : kHolderWorkerCounts)
        for (const bool asJson : {false, true})
            cases.push_back({workers, asJson});
    std::deque<HeldFolder> releases(cases.size());
    std::deque<HeldFile> holders;
    std::vector<std::vector<std::wstring>> runs;
    for (size_t i = 0; i < cases.size(); ++i) {
        holders.emplace_back(releases[i].held);
        runs.push_back(releases[i].Generate(cases[i].workers, cases[i].asJson));
    }
    const std::vector<ToolRun> generated = RunConsoleToolAtOnce(g_filecrcPath, runs);
    for (size_t i = 0; i < cases.size(); ++i) {
        const HeldFolder& release = releases[i];
        const ToolRun& run = generated[i];
        const std::string workers = testing::PrintToString(cases[i].workers);
        EXPECT_EQ(run.exitCode, 6u) << workers;
        // The open was tried again for about 2 s before the file was given up.
        EXPECT_GE(run.took, std::chrono::milliseconds(1900)) << workers;
        if (!cases[i].asJson) {
            EXPECT_EQ(run.out, L"");
            EXPECT_EQ(run.err, JoinedLines({L"无法打开 held.zip（另一个程序正在使用此文件）：清单中记为 0", L"生成成功！"}))
                << workers;
            EXPECT_EQ(ReadFileBytes(release.Manifest()), release.ManifestWith(L"0")) << "the dialog's bytes";
            continue;
        }
        EXPECT_EQ(run.err, L"") << "JSON alone tells of it";
        EXPECT_EQ(json::parse(run.outBytes),
                  json({{"outcome", "unopened"},
                        {"manifest", Utf8(release.Manifest())},
                        {"files", release.FilesWithHeldUnopened()},
                        {"unopened", {{{"name", "held.zip"}, {"reason", Utf8(L"另一个程序正在使用此文件")}}}},
                        {"text", Utf8(L"生成成功！")}}))
            << workers;
    }

    // Checked against a manifest that lists its true checksum, the held
    // file is unreadable because of a sharing violation, and says so.
    const HeldFolder& release = releases.front();
    WriteFileBytes(release.Manifest(), release.ManifestWith(kHeldCrc));
    runs.clear();
    for (const wchar_t* workers : kHolderWorkerCounts)
        runs.push_back({L"verify", release.folder.Path(), L"--threads", workers});
    const std::vector<ToolRun> verified = RunConsoleToolAtOnce(g_filecrcPath, runs);
    Lines report = {L"清单版本：1.0"};
    for (const auto& [name, crc] : release.Entries(kHeldCrc))
        report.push_back(name == L"held.zip" ? L"[无法读取] held.zip：访问 " + release.held + L" 时遇到共享冲突。"
                                             : L"[一致] " + name);
    report.push_back(L"一致 2 个，已更改 0 个，缺失 0 个，无法读取 1 个");
    report.push_back(L"校验未通过！");
    for (size_t i = 0; i < verified.size(); ++i) {
        EXPECT_EQ(verified[i].exitCode, 1u) << testing::PrintToString(runs[i]);
        EXPECT_EQ(verified[i].out, JoinedLines(report)) << testing::PrintToString(runs[i]);
    }
}

TEST(FilecrcHeldFile, VerifyJudgesAFileHeldThroughTheReadersTriesByThatReadingThoughItIsLetGoBeforeTheVerdict)
{
    // On the failing file system (tests/fuse/failing_fs.py) the file is
    // held through its first eight opens: the reader's first try and its
    // seven further ones. Any open after them, before the verdict, works:
    // the verdict must still be the reading's, which never read a byte.
    const std::wstring volume = FailingVolume();
    if (volume.empty())
        GTEST_SKIP() << "no failing file system: this machine could not mount the FUSE file system";
    const std::wstring held = L"held-busy-for-8-opens.zip";
    struct Case {
        const wchar_t* listed; // 0: as generate lists a file it could not open
        const wchar_t* workers;
    };
    // Each case in a folder of its own (a file of its own, held for its own
    // eight opens), all at once.
    const std::vector<Case> cases = {{L"0", L"1"}, {L"0", L"4"}, {kHeldCrc.c_str(), L"1"}};
    std::deque<TempFolder> folders;
    std::vector<std::vector<std::wstring>> first, again;
    for (const Case& c : cases) {
        const TempFolder& folder = folders.emplace_back(volume);
        folder.AddFile(L"a.zip", kOtherBytes);
        folder.AddFile(held, kHeldBytes);
        WriteFileBytes(folder.Child(L"filecrc.txt"), ManifestBytes({L"Version:1.0", L"a.zip;" + kOtherCrc,
                                                                    held + L";" + c.listed, L"Folder:" + folder.Path()}));
        first.push_back({L"verify", folder.Path(), L"--threads", c.workers});
        again.push_back({L"verify", folder.Path(), L"--threads", c.workers, L"--quiet"});
    }
    const std::vector<ToolRun> judged = RunConsoleToolAtOnce(g_filecrcPath, first);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(judged[i].exitCode, 1u) << testing::PrintToString(c.listed) << testing::PrintToString(c.workers);
        EXPECT_EQ(judged[i].out, JoinedLines({L"清单版本：1.0", L"[一致] a.zip",
                                              L"[无法读取] " + held + L"：访问 " + folders[i].Child(held) + L" 时遇到共享冲突。",
                                              L"一致 1 个，已更改 0 个，缺失 0 个，无法读取 1 个", L"校验未通过！"}))
            << testing::PrintToString(c.listed) << testing::PrintToString(c.workers);
    }
    // Let go once those tries were over: any later open reads it.
    const std::vector<ToolRun> read = RunConsoleToolAtOnce(g_filecrcPath, again);
    for (size_t i = 0; i < cases.size(); ++i) {
        if (kHeldCrc == cases[i].listed) {
            EXPECT_EQ(read[i].exitCode, 0u) << testing::PrintToString(read[i].out);
        } else {
            EXPECT_EQ(read[i].exitCode, 1u) << testing::PrintToString(read[i].out);
            EXPECT_NE(read[i].out.find(L"[已更改] " + held + L"（清单中为 0，现在为 " + kHeldCrc + L"）"), std::wstring::npos)
                << testing::PrintToString(read[i].out);
        }
    }
}

TEST(FilecrcHeldFile, GenerateTakesTheTrueChecksumOfAFileLetGoWhileItWaits)
{
    HeldFolder release;
    for (const wchar_t* workers : kHolderWorkerCounts) {
        ::DeleteFileW(release.Manifest().c_str());
        // Let go 300 ms after generation has begun (its manifest appears
        // before it opens the files it lists), within the 2 s of waiting.
        HeldFile holder(release.held, release.Manifest(), 300);
        const ToolRun run = RunFilecrc(release.Generate(workers));
        EXPECT_EQ(run.exitCode, 0u) << testing::PrintToString(workers);
        EXPECT_EQ(run.out, L"生成成功！\r\n");
        EXPECT_EQ(run.err, L"");
        EXPECT_EQ(ReadFileBytes(release.Manifest()), release.ManifestWith(kHeldCrc)) << testing::PrintToString(workers);
        EXPECT_TRUE(holder.Released());
    }
}

} // namespace
