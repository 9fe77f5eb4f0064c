// filecrc and a file that another program holds open without sharing, as a
// build step, a virus scanner or the search indexer does: generate waits for
// it a while; a file still held is listed with 0, as the dialog lists it,
// named on standard error and in JSON, and the run exits with 6. The holder
// is another process (hold_file.exe, built beside these tests).
#include "filecrc_runner.h"
#include "start_process.h"
#include "temp_folder.h"

#include "manifest/folder_scan.h"


#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;
using Lines = std::vector<std::wstring>;

const wchar_t* const kWorkerCounts[] = {L"1", L"4"};
const std::string kHeldBytes = "123456789";
const std::wstring kHeldCrc = L"3421780262";
const std::string kOtherBytes = "abc";
const std::wstring kOtherCrc = L"891568578";

class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~Handle()
    {
        if (m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE Get() const { return m_handle; }
    HANDLE* Receive() { return &m_handle; }

private:
    HANDLE m_handle;
};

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
        ForEachSelectedFile(CString(folder.Path().c_str()), 0, [&](const WIN32_FIND_DATAW& file) {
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
    HeldFolder release;
    HeldFile holder(release.held);
    for (const wchar_t* workers : kWorkerCounts) {
        const auto started = std::chrono::steady_clock::now();
        const ToolRun run = RunFilecrc(release.Generate(workers));
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(run.exitCode, 6u) << testing::PrintToString(workers);
        EXPECT_EQ(run.out, L"");
        EXPECT_EQ(run.err, JoinedLines({L"无法打开 held.zip（另一个程序正在使用此文件）：清单中记为 0", L"生成成功！"}))
            << testing::PrintToString(workers);
        EXPECT_EQ(ReadFileBytes(release.Manifest()), release.ManifestWith(L"0")) << "the dialog's bytes";
        // The open was tried again for about 2 s before the file was given up.
        EXPECT_GE(took, std::chrono::milliseconds(1900)) << testing::PrintToString(workers);

        const ToolRun reported = RunFilecrc(release.Generate(workers, true));
        EXPECT_EQ(reported.exitCode, 6u) << testing::PrintToString(workers);
        EXPECT_EQ(reported.err, L"") << "JSON alone tells of it";
        EXPECT_EQ(json::parse(reported.outBytes),
                  json({{"outcome", "unopened"},
                        {"manifest", Utf8(release.Manifest())},
                        {"files", release.FilesWithHeldUnopened()},
                        {"unopened", {{{"name", "held.zip"}, {"reason", Utf8(L"另一个程序正在使用此文件")}}}},
                        {"text", Utf8(L"生成成功！")}}))
            << testing::PrintToString(workers);
    }

    // Checked against a manifest that lists its true checksum, the held
    // file is unreadable because of a sharing violation, and says so.
    WriteFileBytes(release.Manifest(), release.ManifestWith(kHeldCrc));
    for (const wchar_t* workers : kWorkerCounts) {
        const ToolRun run = RunFilecrc({L"verify", release.folder.Path(), L"--threads", workers});
        EXPECT_EQ(run.exitCode, 1u) << testing::PrintToString(workers);
        Lines report = {L"清单版本：1.0"};
        for (const auto& [name, crc] : release.Entries(kHeldCrc))
            report.push_back(name == L"held.zip" ? L"[无法读取] held.zip：访问 " + release.held + L" 时遇到共享冲突。"
                                                 : L"[一致] " + name);
        report.push_back(L"一致 2 个，已更改 0 个，缺失 0 个，无法读取 1 个");
        report.push_back(L"校验未通过！");
        EXPECT_EQ(run.out, JoinedLines(report)) << testing::PrintToString(workers);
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
    for (const Case& c : {Case{L"0", L"1"}, Case{L"0", L"4"}, Case{kHeldCrc.c_str(), L"1"}}) {
        TempFolder folder(volume); // a fresh file each time: held again for eight opens
        folder.AddFile(L"a.zip", kOtherBytes);
        folder.AddFile(held, kHeldBytes);
        WriteFileBytes(folder.Child(L"filecrc.txt"), ManifestBytes({L"Version:1.0", L"a.zip;" + kOtherCrc,
                                                                    held + L";" + c.listed, L"Folder:" + folder.Path()}));
        const ToolRun run = RunFilecrc({L"verify", folder.Path(), L"--threads", c.workers});
        EXPECT_EQ(run.exitCode, 1u) << testing::PrintToString(c.listed) << testing::PrintToString(c.workers);
        EXPECT_EQ(run.out, JoinedLines({L"清单版本：1.0", L"[一致] a.zip",
                                        L"[无法读取] " + held + L"：访问 " + folder.Child(held) + L" 时遇到共享冲突。",
                                        L"一致 1 个，已更改 0 个，缺失 0 个，无法读取 1 个", L"校验未通过！"}))
            << testing::PrintToString(c.listed) << testing::PrintToString(c.workers);
        // Let go once those tries were over: any later open reads it.
        const ToolRun again = RunFilecrc({L"verify", folder.Path(), L"--threads", c.workers, L"--quiet"});
        if (kHeldCrc == c.listed) {
            EXPECT_EQ(again.exitCode, 0u) << testing::PrintToString(again.out);
        } else {
            EXPECT_EQ(again.exitCode, 1u) << testing::PrintToString(again.out);
            EXPECT_NE(again.out.find(L"[已更改] " + held + L"（清单中为 0，现在为 " + kHeldCrc + L"）"), std::wstring::npos)
                << testing::PrintToString(again.out);
        }
    }
}

TEST(FilecrcHeldFile, GenerateTakesTheTrueChecksumOfAFileLetGoWhileItWaits)
{
    HeldFolder release;
    for (const wchar_t* workers : kWorkerCounts) {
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
