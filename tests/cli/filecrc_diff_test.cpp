// filecrc diff OLD NEW: two stamped releases compared by their manifests
// alone, as text and as JSON, and sides that cannot be compared.
#include "filecrc_runner.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::wstring>;
using nlohmann::json;

// Release 2.3.0 and the hotfix 2.3.1 that rebuilt more than it should.
const Lines kOld = {L"Version:2.3.0", L"app.dll;3421780262", L"Core.DLL;891568578", L"ui.dll;1", L"legacy.dll;7",
                    L"核心.dll;5", L"Folder:D:\\release\\2.3.0"};
const Lines kNew = {L"Version:2.3.1", L"core.dll;2988999042", L"app.dll;3421780262", L"plugin.dll;9", L"ui.dll;2",
                    L"Folder:D:\\release\\2.3.1"};
const Lines kReport = {L"清单版本：2.3.0 → 2.3.1",
                       L"[已更改] core.dll（旧清单中为 891568578，新清单中为 2988999042）",
                       L"[相同] app.dll",
                       L"[新增] plugin.dll",
                       L"[已更改] ui.dll（旧清单中为 1，新清单中为 2）",
                       L"[删除] legacy.dll",
                       L"[删除] 核心.dll",
                       L"相同 1 个，已更改 2 个，新增 1 个，删除 2 个"};

// Two release folders holding the manifests.
class FilecrcDiff : public testing::Test {
protected:
    void SetUp() override
    {
        m_old = m_root.AddFolder(L"2.3.0");
        m_new = m_root.AddFolder(L"2.3.1");
        Stamp(m_old, kOld);
        Stamp(m_new, kNew);
    }
    static void Stamp(const std::wstring& folder, const Lines& lines)
    {
        WriteFileBytes(folder + L"\\filecrc.txt", ManifestBytes(lines));
    }

    TempFolder m_root;
    std::wstring m_old;
    std::wstring m_new;
};

ToolRun Diff(const std::wstring& before, const std::wstring& after, std::vector<std::wstring> options = {})
{
    options.insert(options.begin(), {L"diff", before, after});
    return RunFilecrc(options);
}

// Standard output as one strict JSON document: no byte order mark, valid
// UTF-8, nothing after it, and nothing on standard error.
json ParsedReport(const ToolRun& run)
{
    EXPECT_NE(run.outBytes.rfind("\xEF\xBB\xBF", 0), 0u) << "a byte order mark";
    EXPECT_EQ(run.err, L"");
    try {
        return json::parse(run.outBytes);
    } catch (const json::exception& error) {
        ADD_FAILURE() << "not JSON: " << error.what() << "\n" << run.outBytes;
        return json();
    }
}

TEST_F(FilecrcDiff, TellsEachNamesStatusAndExitsOneOnlyWhenAFileDiffers)
{
    Lines quiet = kReport;
    quiet.erase(quiet.begin() + 2);
    // The same files, with other version and folder lines.
    const std::wstring restamped = m_root.AddFolder(L"2.3.0 again");
    Lines again = kOld;
    again.front() = L"Version:2.3.0 重新打包";
    again.back() = L"Folder:E:\\elsewhere";
    Stamp(restamped, again);
    Lines unchanged = {L"清单版本：2.3.0 → 2.3.0 重新打包", L"[相同] app.dll", L"[相同] Core.DLL", L"[相同] ui.dll",
                       L"[相同] legacy.dll", L"[相同] 核心.dll", L"相同 5 个，已更改 0 个，新增 0 个，删除 0 个"};
    struct Case {
        const char* label;
        std::wstring before, after;
        std::vector<std::wstring> options;
        DWORD exitCode;
        Lines out;
    };
    const Case cases[] = {
        {"folders", m_old, m_new, {}, 1, kReport},
        {"manifest files named directly", m_old + L"\\filecrc.txt", m_new + L"\\FILECRC.TXT", {}, 1, kReport},
        {"--quiet leaves out the unchanged", m_old, m_new + L"\\filecrc.txt", {L"--quiet"}, 1, quiet},
        {"only the version and folder lines differ", m_old, restamped, {}, 0, unchanged},
        {"quietly so", m_old, restamped, {L"--quiet"}, 0, {unchanged.front(), unchanged.back()}},
        {"one manifest against itself", m_old + L"\\filecrc.txt", m_old, {}, 0,
         {L"清单版本：2.3.0 → 2.3.0", L"[相同] app.dll", L"[相同] Core.DLL", L"[相同] ui.dll", L"[相同] legacy.dll",
          L"[相同] 核心.dll", L"相同 5 个，已更改 0 个，新增 0 个，删除 0 个"}},
    };
    for (const Case& c : cases) {
        const ToolRun run = Diff(c.before, c.after, c.options);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.label;
        EXPECT_EQ(run.out, JoinedLines(c.out)) << c.label;
        EXPECT_EQ(run.err, L"") << c.label;
    }
}

TEST_F(FilecrcDiff, WritesOneJsonDocumentWithEveryName)
{
    const auto file = [](const std::wstring& name, const char* status, json before, json after) {
        return json{{"name", Utf8(name)}, {"status", status}, {"old", before}, {"new", after}};
    };
    const json expected = {
        {"old", {{"path", Utf8(m_old + L"\\filecrc.txt")}, {"version", "2.3.0"}}},
        {"new", {{"path", Utf8(m_new + L"\\filecrc.txt")}, {"version", "2.3.1"}}},
        {"files",
         {file(L"core.dll", "changed", 891568578u, 2988999042u), file(L"app.dll", "same", 3421780262u, 3421780262u),
          file(L"plugin.dll", "added", nullptr, 9), file(L"ui.dll", "changed", 1, 2), file(L"legacy.dll", "removed", 7, nullptr),
          file(L"核心.dll", "removed", 5, nullptr)}},
        {"summary", {{"same", 1}, {"changed", 2}, {"added", 1}, {"removed", 2}}}};
    // --quiet shortens only the text.
    for (const auto& options : std::vector<std::vector<std::wstring>>{{L"--json"}, {L"--quiet", L"--json"}}) {
        const ToolRun run = Diff(m_old, m_new + L"\\filecrc.txt", options);
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_EQ(ParsedReport(run), expected) << testing::PrintToString(options);
        EXPECT_NE(run.outBytes.find("\n  \"old\": {"), std::string::npos) << "indented, one field a line";
    }

    Stamp(m_new, kOld);
    const ToolRun same = Diff(m_old, m_new, {L"--json"});
    EXPECT_EQ(same.exitCode, 0u);
    EXPECT_EQ(ParsedReport(same)["summary"], json({{"same", 5}, {"changed", 0}, {"added", 0}, {"removed", 0}}));
}

TEST_F(FilecrcDiff, RefusesASideItCannotReadNamingItWithExitTwo)
{
    const std::wstring missing = m_root.Child(L"2.3.2");
    const std::wstring empty = m_root.AddFolder(L"no manifest");
    const std::wstring text = m_root.AddFile(L"notes.txt", "not a manifest");
    const std::wstring notZip = m_root.AddFile(L"release.zip", "not an archive either");
    const std::wstring malformed = m_root.AddFolder(L"malformed");
    Stamp(malformed, {L"Version:2.3.2", L"app.dll;1", L"ui.dll;0891568578", L"Folder:D:\\x"});
    const std::wstring malformedPath = malformed + L"\\filecrc.txt";
    const std::wstring badChecksum = L"校验和应为 1 到 10 位十进制数字，不带前导零，且不大于 4294967295";
    struct Case {
        std::wstring before, after;
        std::wstring err;  // the text line on standard error
        json error;        // the JSON report's "error"
    };
    const auto error = [](const std::wstring& path, json line, const std::wstring& text) {
        return json{{"path", Utf8(path)}, {"line", line}, {"text", Utf8(text)}};
    };
    const Case cases[] = {
        {missing, m_new, L"找不到 " + missing, error(missing, nullptr, L"找不到 " + missing)},
        {m_old, missing + L"\\filecrc.txt", L"找不到 " + missing + L"\\filecrc.txt",
         error(missing + L"\\filecrc.txt", nullptr, L"找不到 " + missing + L"\\filecrc.txt")},
        {m_old, empty, L"没有找到 " + empty + L"\\filecrc.txt。",
         error(empty + L"\\filecrc.txt", nullptr, L"没有找到 " + empty + L"\\filecrc.txt。")},
        {m_old, malformed, L"清单 " + malformedPath + L" 第 3 行：" + badChecksum, error(malformedPath, 3, badChecksum)},
        {malformedPath, missing, L"清单 " + malformedPath + L" 第 3 行：" + badChecksum, error(malformedPath, 3, badChecksum)},
        {text, m_new, L"清单 " + text + L" 第 1 行：缺少字节顺序标记 FF FE，不是 UTF-16LE 清单",
         error(text, 1, L"缺少字节顺序标记 FF FE，不是 UTF-16LE 清单")},
        {m_old, notZip, L"压缩包 " + notZip + L"：不是 ZIP 文件：找不到中央目录结尾记录",
         error(notZip, nullptr, L"不是 ZIP 文件：找不到中央目录结尾记录")},
    };
    for (const Case& c : cases) {
        const std::string label = Utf8(c.before + L" → " + c.after);
        const ToolRun run = Diff(c.before, c.after);
        EXPECT_EQ(run.exitCode, 2u) << label;
        EXPECT_EQ(run.out, L"") << label;
        EXPECT_EQ(run.err, c.err + L"\r\n") << label;
        const ToolRun asJson = Diff(c.before, c.after, {L"--json"});
        EXPECT_EQ(asJson.exitCode, 2u) << label;
        EXPECT_EQ(ParsedReport(asJson), json({{"error", c.error}})) << label;
    }
}

TEST_F(FilecrcDiff, VerifySaysAMistypedPathIsNotThere)
{
    const std::wstring missing = m_root.Child(L"2.3.O");
    for (const std::wstring& path : {missing, missing + L"\\app.zip"}) {
        const ToolRun run = RunFilecrc({L"verify", path});
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_EQ(run.out, L"");
        EXPECT_EQ(run.err, L"找不到 " + path + L"\r\n");
    }
}

} // namespace
