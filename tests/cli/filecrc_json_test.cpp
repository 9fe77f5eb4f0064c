// filecrc --json: every report is one strict JSON document on standard
// output, with the same exit codes as the text.
#include "filecrc_runner.h"
#include "temp_folder.h"

#include "manifest/manifest_reader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Standard output parsed by a strict parser: no byte order mark, valid
// UTF-8, one document and nothing after it.
json ParsedReport(const ToolRun& run, const std::string& label)
{
    EXPECT_NE(run.outBytes.rfind("\xEF\xBB\xBF", 0), 0u) << label << ": a byte order mark";
    EXPECT_EQ(run.err, L"") << label;
    try {
        return json::parse(run.outBytes);
    } catch (const json::exception& error) {
        ADD_FAILURE() << label << ": not JSON: " << error.what() << "\n" << run.outBytes;
        return json();
    }
}

const uint32_t kAbcCrc = 891568578u;

// The signature object of an unsigned list's report.
const json kUnsigned = {{"status", "unsigned"}, {"format", nullptr}, {"signer", nullptr},
                        {"fingerprint", nullptr}, {"created", nullptr}, {"file", nullptr}};
const uint32_t k123456789 = 3421780262u;

json FileReport(const std::wstring& name, const char* status, json expected, json actual, json reason = nullptr)
{
    return {{"name", Utf8(name)}, {"status", status}, {"expected", expected}, {"actual", actual}, {"reason", reason}};
}

json Summary(int matching, int changed, int missing, int unreadable, json added)
{
    return {{"matching", matching}, {"changed", changed}, {"missing", missing}, {"unreadable", unreadable}, {"new", added}};
}

struct Case {
    std::string label;
    std::vector<std::wstring> arguments;
    DWORD exitCode;
    json expected;
};

void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        std::vector<std::wstring> arguments = c.arguments;
        arguments.push_back(L"--json");
        const ToolRun run = RunFilecrc(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.label;
        EXPECT_EQ(ParsedReport(run, c.label), c.expected) << c.label;
    }
}

TEST(FilecrcJson, VerifyReportsEachStatusOnAFolderWithAFailingFile)
{
    const std::wstring volume = FailingVolume();
    if (volume.empty())
        GTEST_SKIP() << "no failing file system: this machine could not mount the FUSE file system";
    TempFolder folder(volume);
    const std::wstring matching = L"核心.zip", changed = L"\U0001F600.zip", missing = L"gone.zip",
                       unreadable = L"d-unreadable.zip", added = L"新增.zip";
    folder.AddFile(matching, "abc");
    folder.AddFile(changed, "123456789");
    folder.AddFile(unreadable, "abc");
    folder.AddFile(added, "abc");
    const std::wstring manifest = folder.Child(L"filecrc.txt");
    WriteFileBytes(manifest, ManifestBytes({L"Version:2.0 正式版", matching + L";891568578", changed + L";891568578",
                                            missing + L";891568578", unreadable + L";891568578", L"Folder:D:\\发布"}));

    const json head = {{"path", Utf8(manifest)}, {"version", Utf8(L"2.0 正式版")}, {"folder", Utf8(L"D:\\发布")}};
    json files = {FileReport(matching, "matching", kAbcCrc, kAbcCrc), FileReport(changed, "changed", kAbcCrc, k123456789),
                  FileReport(missing, "missing", kAbcCrc, nullptr),
                  FileReport(unreadable, "unreadable", kAbcCrc, nullptr,
                             Utf8(L"访问 " + folder.Child(unreadable) + L" 时遇到硬件 I/O 错误。"))};
    json withNew = files;
    withNew.push_back(FileReport(added, "new", nullptr, nullptr));
    RunCases({
        {"all statuses, new files looked for", {L"verify", folder.Path(), L"--type", L"zip"}, 1,
         {{"manifest", head}, {"files", withNew}, {"summary", Summary(1, 1, 1, 1, 1)}, {"verified", false},
          {"signature", kUnsigned}}},
        {"new files not looked for", {L"verify", folder.Path()}, 1,
         {{"manifest", head}, {"files", files}, {"summary", Summary(1, 1, 1, 1, nullptr)}, {"verified", false},
          {"signature", kUnsigned}}},
    });
}

TEST(FilecrcJson, VerifyReportsAManifestItCannotUse)
{
    TempFolder folder;
    const std::wstring manifest = folder.Child(L"filecrc.txt");
    RunCases({{"no manifest",
               {L"verify", folder.Path()},
               2,
               {{"error", {{"path", Utf8(manifest)}, {"line", nullptr}, {"text", Utf8(L"没有找到 " + manifest + L"。")}}},
                {"signature", nullptr}}}});

    WriteFileBytes(manifest, ManifestBytes({L"Version:1", L"a.zip;1", L"b.zip;0891568578", L"Folder:D:\\x"}));
    RunCases({{"a checksum with a leading zero",
               {L"verify", folder.Path(), L"--type", L"zip"},
               2,
               {{"error",
                 {{"path", Utf8(manifest)},
                  {"line", 3},
                  {"text", Utf8(L"校验和应为 1 到 10 位十进制数字，不带前导零，且不大于 4294967295")}}},
                {"signature", nullptr}}}});
}

TEST(FilecrcJson, GenerateReportsEachOutcomeAndTheFilesWritten)
{
    TempFolder folder;
    folder.AddFile(L"中文.zip", "abc");
    folder.AddFile(L"\U00020000.zip", "123456789");
    folder.AddFile(L"lib.dll", "abc");
    const std::wstring manifest = folder.Child(L"filecrc.txt");
    const std::wstring nowhere = folder.Child(L"no such folder");
    RunCases({
        {"version missing", {L"generate", folder.Path()}, 2,
         {{"outcome", "version-missing"}, {"manifest", Utf8(manifest)}, {"files", json::array()}, {"unopened", json::array()}, {"text", Utf8(L"请输入软件版本号\n生成失败！")}}},
        {"folder missing", {L"generate", L"", L"--version", L"1"}, 3,
         {{"outcome", "folder-missing"}, {"manifest", nullptr}, {"files", json::array()}, {"unopened", json::array()}, {"text", Utf8(L"请选择要保存的文件目录！\n生成失败！")}}},
        {"not created", {L"generate", nowhere, L"--version", L"1"}, 4,
         {{"outcome", "not-created"}, {"manifest", Utf8(nowhere + L"\\filecrc.txt")}, {"files", json::array()}, {"unopened", json::array()}, {"text", Utf8(L"生成失败！")}}},
    });
    EXPECT_FALSE(FileExists(manifest)) << "no outcome but success touches the folder";

    // The files in the order the manifest lists them, with its checksums.
    const ToolRun run = RunFilecrc({L"generate", folder.Path(), L"--version", L"3.1", L"--json"});
    EXPECT_EQ(run.exitCode, 0u);
    const std::string bytes = ReadFileBytes(manifest);
    const ParsedManifest written = ParseManifest(bytes.data(), bytes.size());
    ASSERT_EQ(written.fault, ManifestFault::None);
    ASSERT_EQ(written.entries.size(), 2u);
    json files = json::array();
    for (const ManifestEntry& entry : written.entries)
        files.push_back({{"name", Utf8(entry.name.Str())}, {"crc", entry.checksum}});
    EXPECT_EQ(ParsedReport(run, "succeeded"),
              json({{"outcome", "succeeded"},
                    {"manifest", Utf8(manifest)},
                    {"files", files},
                    {"unopened", json::array()},
                    {"text", Utf8(L"生成成功！")}}));
}

TEST(FilecrcJson, GenerateThatFailsListsWhatWasWrittenBefore)
{
    const std::wstring volume = FailingVolume();
    if (volume.empty())
        GTEST_SKIP() << "no failing file system: this machine could not mount the FUSE file system";
    TempFolder folder(volume);
    folder.AddFile(L"a.zip", "abc");
    folder.AddFile(L"b-unreadable.zip", "abc");
    folder.AddFile(L"c.zip", "abc");
    RunCases({{"read fails",
               {L"generate", folder.Path(), L"--version", L"1"},
               5,
               {{"outcome", "failed"},
                {"manifest", Utf8(folder.Child(L"filecrc.txt"))},
                {"files", {{{"name", "a.zip"}, {"crc", kAbcCrc}}}},
                {"unopened", json::array()},
                {"text", Utf8(L"访问 " + folder.Child(L"b-unreadable.zip") + L" 时遇到硬件 I/O 错误。")}}}});
}

// NTFS lets a name hold half a surrogate pair, and UTF-8 has no form for
// it. Wine keeps no such file, so the names come from the manifest.
TEST(FilecrcJson, NamesWithAnUnpairedSurrogateStayValidAndDistinct)
{
    TempFolder folder;
    const std::wstring high = std::wstring(L"x") + wchar_t(0xD800) + L".zip";
    const std::wstring low = std::wstring(L"x") + wchar_t(0xDC00) + L".zip";
    const std::wstring astral = L"\U00020000\U0001F600.zip";
    folder.AddFile(astral, "abc");
    const std::wstring manifest = folder.Child(L"filecrc.txt");
    WriteFileBytes(manifest, ManifestBytes({L"Version:1", high + L";1", low + L";2", astral + L";891568578", L"Folder:D:\\x"}));
    RunCases({{"unpaired surrogates",
               {L"verify", folder.Path()},
               1,
               {{"manifest", {{"path", Utf8(manifest)}, {"version", "1"}, {"folder", "D:\\x"}}},
                {"files",
                 {{{"name", "x\\uD800.zip"}, {"status", "missing"}, {"expected", 1}, {"actual", nullptr}, {"reason", nullptr}},
                  {{"name", "x\\uDC00.zip"}, {"status", "missing"}, {"expected", 2}, {"actual", nullptr}, {"reason", nullptr}},
                  FileReport(astral, "matching", kAbcCrc, kAbcCrc)}},
                {"summary", Summary(1, 0, 2, 0, nullptr)},
                {"verified", false},
                {"signature", kUnsigned}}}});
}

} // namespace
