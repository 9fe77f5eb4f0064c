// SFV files, the CRC-32 lists other checksum tools read and write:
// filecrc verify FILE.sfv over the lists that cksfv and rhash write and
// over hand-made ones (every encoding, line end, padding, tagged lines,
// subfolders, names that must never be opened, lines that are no entry),
// with the folder verification's lines, options and exit codes; filecrc
// export read back by filecrc, cksfv and rhash; an SFV side in diff.
#include "filecrc_runner.h"
#include "temp_folder.h"
#include "unsigned_signature_json.h"

#include "manifest/manifest_reader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::wstring>;
using nlohmann::json;

// The release: app.zip (CRC-32 CBF43926), 核心.zip (352441C2) and a file
// two subfolders down (8CDC1683); beside it, outside the release, a file
// that a list may name but never reach.
class FilecrcSfv : public testing::Test {
protected:
    void SetUp() override
    {
        m_release = m_root.AddFolder(L"rel");
        WriteFileBytes(m_release + L"\\app.zip", "123456789");
        WriteFileBytes(m_release + L"\\核心.zip", "abc");
        m_root.AddFolder(L"rel\\sub");
        m_root.AddFolder(L"rel\\sub\\深");
        WriteFileBytes(m_release + L"\\sub\\深\\x.bin", "x");
        WriteFileBytes(m_root.Child(L"outside.zip"), "abc");
    }

    std::wstring List(const std::string& bytes, const std::wstring& name = L"list.sfv")
    {
        const std::wstring path = m_release + L"\\" + name;
        WriteFileBytes(path, bytes);
        return path;
    }

    // Runs `script` (UTF-8 shell commands) on the host in the release
    // folder; false when it did not finish.
    bool RunOnHost(const std::wstring& script) { return RunScriptOnHost(m_root.Path(), m_release, script); }

    TempFolder m_root;
    std::wstring m_release;
};

std::wstring Header(const std::wstring& path, const std::wstring& encoding = L"UTF-8")
{
    return L"SFV 文件：" + path + L"（编码：" + encoding + L"）";
}

std::string Utf16BigEndian(const std::wstring& text)
{
    std::string bytes = "\xFE\xFF";
    for (wchar_t unit : text) {
        bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
        bytes.push_back(static_cast<char>(unit & 0xFF));
    }
    return bytes;
}

const std::wstring kAppMatches = L"[一致] app.zip";
const std::wstring kCoreMatches = L"[一致] 核心.zip";
const std::wstring kSubMatches = L"[一致] sub\\深\\x.bin";

TEST_F(FilecrcSfv, ReadsBackTheListsThatCksfvAndRhashWrite)
{
    ASSERT_TRUE(RunOnHost(L"cksfv app.zip 核心.zip sub/深/x.bin > cksfv.sfv\n"
                          L"rhash --sfv app.zip 核心.zip sub/深/x.bin > rhash.sfv\n"
                          L"rhash --bsd --crc32 app.zip 核心.zip sub/深/x.bin > rhash-bsd.sfv"))
        << "cksfv and rhash are needed";
    for (const wchar_t* name : {L"cksfv.sfv", L"rhash.sfv", L"rhash-bsd.sfv"}) {
        const std::wstring list = m_release + L"\\" + name;
        const std::string bytes = ReadFileBytes(list);
        ASSERT_FALSE(bytes.empty()) << testing::PrintToString(name);
        const ToolRun run = RunFilecrc({L"verify", list});
        EXPECT_EQ(run.exitCode, 0u) << testing::PrintToString(name) << bytes;
        EXPECT_EQ(run.out, JoinedLines({Header(list), kAppMatches, kCoreMatches, kSubMatches,
                                        L"一致 3 个，已更改 0 个，缺失 0 个，无法读取 0 个", L"校验通过！"}))
            << bytes;
        EXPECT_EQ(run.err, L"");
    }
}

TEST_F(FilecrcSfv, ReadsHandMadeListsInEveryEncodingLineEndAndForm)
{
    const std::wstring summaryTwo = L"一致 2 个，已更改 0 个，缺失 0 个，无法读取 0 个";
    struct Case {
        const char* what;
        std::string bytes;
        std::wstring encoding;
        DWORD exitCode;
        Lines out; // after the header
    };
    std::vector<Case> cases = {
        {"UTF-8 with byte order mark, CR LF", "\xEF\xBB\xBF; made by hand\r\napp.zip CBF43926\r\n" + Utf8(L"核心.zip 352441c2\r\n"),
         L"UTF-8，带字节顺序标记", 0, {kAppMatches, kCoreMatches, summaryTwo, L"校验通过！"}},
        {"UTF-16LE with byte order mark, LF", "\xFF\xFE" + Utf16Bytes(L"app.zip CBF43926\n核心.zip 352441C2\n"),
         L"UTF-16LE，带字节顺序标记", 0, {kAppMatches, kCoreMatches, summaryTwo, L"校验通过！"}},
        {"UTF-16BE with byte order mark, no last line end", Utf16BigEndian(L"app.zip CBF43926\r\n核心.zip 352441C2"),
         L"UTF-16BE，带字节顺序标记", 0, {kAppMatches, kCoreMatches, summaryTwo, L"校验通过！"}},
        {"CR CR LF, tagged lines, subfolders either way, names in another case",
         Utf8(L"CRC32 (APP.ZIP) = cbf43926\r\r\nsub/深/x.bin 8CDC1683\r\r\n\r\r\nSUB\\深\\X.BIN 8cdc1683\r\r\n"), L"UTF-8", 0,
         {L"[一致] APP.ZIP", kSubMatches, L"[一致] SUB\\深\\X.BIN", L"一致 3 个，已更改 0 个，缺失 0 个，无法读取 0 个", L"校验通过！"}},
        {"a name padded to a column is found without its blanks, and the report says so",
         Utf8(L"app.zip" + std::wstring(8, L' ') + L"CBF43926\n核心.zip 352441C2\n"), L"UTF-8", 0,
         {L"[提示] 第 1 行：找不到“app.zip" + std::wstring(7, L' ') + L"”，已按去掉末尾空格的“app.zip”校验", kAppMatches, kCoreMatches, summaryTwo,
          L"校验通过！"}},
        {"a name padded with tabs is read as one padded with blanks", Utf8(L"app.zip\t\tCBF43926\n核心.zip 352441C2\n"),
         L"UTF-8", 0,
         {L"[提示] 第 1 行：找不到“app.zip\t”，已按去掉末尾空格的“app.zip”校验", kAppMatches, kCoreMatches, summaryTwo,
          L"校验通过！"}},
        {"names never opened, lines that are no entry, changed, missing and twice-listed files",
         Utf8(L"; header\r\napp.zip CBF43926\r\n../outside.zip 352441C2\r\nC:\\outside.zip 352441C2\r\nCON 00000000\r\n"
              L"\\\\server\\share\\x.zip 00000000\r\nnot an entry\r\n核心.zip 00000001\r\ngone.zip 00000001\r\n"
              L"sub/../../outside.zip 352441C2\r\napp.zip CBF43926\r\n"),
         L"UTF-8", 1,
         {kAppMatches, L"[格式错误] 第 3 行：文件名含有“.”或“..”，会指向文件夹之外，不会打开",
          L"[格式错误] 第 4 行：文件名含有冒号“:”（驱动器号或数据流），不会打开",
          L"[格式错误] 第 5 行：文件名是 CON、NUL 之类的设备名，不会打开", L"[格式错误] 第 6 行：文件名是绝对路径，不会打开",
          L"[格式错误] 第 7 行：既不是注释，也不是“文件名 8位十六进制CRC”或“CRC32 (文件名) = 8位十六进制CRC”",
          L"[已更改] 核心.zip（清单中为 1，现在为 891568578）", L"[缺失] gone.zip",
          L"[格式错误] 第 10 行：文件名含有“.”或“..”，会指向文件夹之外，不会打开", kAppMatches,
          L"一致 2 个，已更改 1 个，缺失 1 个，无法读取 0 个，格式错误 6 行", L"校验未通过！"}},
        {"a bad line after the last entry comes before the summary", "app.zip CBF43926\nzz\n", L"UTF-8", 1,
         {kAppMatches, L"[格式错误] 第 2 行：既不是注释，也不是“文件名 8位十六进制CRC”或“CRC32 (文件名) = 8位十六进制CRC”",
          L"一致 1 个，已更改 0 个，缺失 0 个，无法读取 0 个，格式错误 1 行", L"校验未通过！"}},
    };
    // GBK without byte order mark, where the system's ANSI code page is 936.
    if (::GetACP() == 936)
        cases.push_back({"GBK without byte order mark", "\xBA\xCB\xD0\xC4.zip 352441C2\r\napp.zip CBF43926\r\n", L"ANSI 代码页 936",
                         0, {kCoreMatches, kAppMatches, summaryTwo, L"校验通过！"}});
    else
        ADD_FAILURE() << "the test script runs Wine with a Chinese locale: code page 936 expected, not " << ::GetACP();
    for (const Case& c : cases) {
        const std::wstring list = List(c.bytes);
        const ToolRun run = RunFilecrc({L"verify", list});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
        Lines expected = {Header(list, c.encoding)};
        expected.insert(expected.end(), c.out.begin(), c.out.end());
        EXPECT_EQ(run.out, JoinedLines(expected)) << c.what;
        EXPECT_EQ(run.err, L"") << c.what;
    }
}

TEST_F(FilecrcSfv, TellsTheEncodingLinesAndPaddingInJson)
{
    const std::wstring list = List(Utf8(L"; c\nap p.zip 00000001\n../outside.zip 352441C2\napp.zip   CBF43926\n"));
    const ToolRun run = RunFilecrc({L"verify", list, L"--json", L"--threads", L"2"});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.err, L"");
    const json report = json::parse(run.outBytes);
    const json expected = {
        {"manifest", {{"path", Utf8(list)}, {"version", ""}, {"folder", Utf8(m_release)}, {"format", "sfv"}, {"encoding", "utf-8"}}},
        {"files",
         {{{"name", "ap p.zip"}, {"status", "missing"}, {"expected", 1}, {"actual", nullptr}, {"reason", nullptr}, {"line", 2}},
          {{"name", "app.zip"}, {"status", "matching"}, {"expected", 3421780262u}, {"actual", 3421780262u}, {"reason", nullptr}, {"line", 4}}}},
        {"malformed", {{{"line", 3}, {"text", Utf8(L"文件名含有“.”或“..”，会指向文件夹之外，不会打开")}}}},
        {"padded", {{{"line", 4}, {"written", "app.zip  "}, {"used", "app.zip"}}}},
        {"not_downloaded", json::array()},
        {"summary",
         {{"matching", 1}, {"changed", 0}, {"missing", 1}, {"unreadable", 0}, {"new", nullptr}, {"malformed", 1}, {"not_downloaded", 0}}},
        {"verified", false},
        {"signature", UnsignedSignatureJson()}};
    EXPECT_EQ(report, expected) << run.outBytes;
}

TEST_F(FilecrcSfv, VerifiesAsTheFolderVerificationDoesWithEveryOption)
{
    ASSERT_EQ(RunFilecrc({L"generate", m_release, L"--version", L"2.0"}).exitCode, 0u);
    const std::wstring list = m_release + L"\\release.sfv";
    ASSERT_EQ(RunFilecrc({L"export", m_release, list}).exitCode, 0u);
    WriteFileBytes(m_release + L"\\app.zip", "changed");
    WriteFileBytes(m_release + L"\\new.zip", "new");
    const std::vector<std::vector<std::wstring>> optionSets = {
        {}, {L"--quiet"}, {L"--type", L"zip"}, {L"--threads", L"1"}, {L"--threads", L"3", L"--quiet", L"--type", L"zip"}};
    for (const auto& options : optionSets) {
        std::vector<std::wstring> folderArguments = {L"verify", m_release};
        folderArguments.insert(folderArguments.end(), options.begin(), options.end());
        std::vector<std::wstring> listArguments = {L"verify", list};
        listArguments.insert(listArguments.end(), options.begin(), options.end());
        const ToolRun byFolder = RunFilecrc(folderArguments);
        const ToolRun byList = RunFilecrc(listArguments);
        const std::string which = testing::PrintToString(options);
        EXPECT_EQ(byList.exitCode, byFolder.exitCode) << which;
        EXPECT_EQ(byFolder.exitCode, 1u) << which;
        // The same report below each one's first line.
        const std::wstring folderReport = byFolder.out.substr(byFolder.out.find(L"\r\n"));
        EXPECT_EQ(byList.out, Header(list) + folderReport) << which;
        EXPECT_EQ(byList.err, L"") << which;
    }
    const ToolRun progress = RunFilecrc({L"verify", list, L"--progress"});
    ASSERT_FALSE(progress.err.empty());
    EXPECT_EQ(progress.err.rfind(L"\r0/2 个文件，", 0), 0u) << testing::PrintToString(progress.err);
}

TEST_F(FilecrcSfv, RefusesAListThatVerifiesNothingOrCannotBeRead)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::wstring error;
    };
    const std::wstring list = m_release + L"\\list.sfv";
    const Case cases[] = {
        {"empty", "", L"SFV 文件 " + list + L" 中没有文件行，没有可校验的文件"},
        {"only comments and blanks", "; c\r\n\r\n;\r\n", L"SFV 文件 " + list + L" 中没有文件行，没有可校验的文件"},
        {"only names that are never opened", "; c\n../outside.zip 352441C2\n",
         L"SFV 文件 " + list + L" 第 2 行：文件名含有“.”或“..”，会指向文件夹之外，不会打开"},
    };
    for (const Case& c : cases) {
        List(c.bytes);
        const ToolRun run = RunFilecrc({L"verify", list});
        EXPECT_EQ(run.exitCode, 2u) << c.what;
        EXPECT_EQ(run.out, L"") << c.what;
        EXPECT_EQ(run.err, c.error + L"\r\n") << c.what;
    }
    const std::wstring nowhere = m_release + L"\\nowhere.sfv";
    const ToolRun missing = RunFilecrc({L"verify", nowhere});
    EXPECT_EQ(missing.exitCode, 2u);
    EXPECT_EQ(missing.err, L"找不到 " + nowhere + L"\r\n");
}

TEST_F(FilecrcSfv, ExportsWhatCksfvRhashAndFilecrcReadBackEveryFileMatching)
{
    ASSERT_EQ(RunFilecrc({L"generate", m_release, L"--version", L"2.0"}).exitCode, 0u);
    ParsedManifest manifest;
    CFileException openError;
    ASSERT_TRUE(ReadManifestFile(m_release.c_str(), manifest, openError));
    ASSERT_EQ(manifest.entries.size(), 2u);
    const std::wstring list = m_release + L"\\release.sfv";
    WriteFileBytes(list, "an older list");
    const ToolRun exported = RunFilecrc({L"export", m_release, list});
    EXPECT_EQ(exported.exitCode, 0u);
    EXPECT_EQ(exported.out, L"已将 2 个文件的校验和导出到 " + list + L"\r\n");
    EXPECT_EQ(exported.err, L"");
    std::string expected = Utf8(L"; 版本 2.0，导出自 filecrc.txt\r\n");
    for (const ManifestEntry& entry : manifest.entries)
        expected += Utf8(entry.name.GetString()) + (entry.checksum == 3421780262u ? " CBF43926\r\n" : " 352441C2\r\n");
    EXPECT_EQ(ReadFileBytes(list), expected);

    const ToolRun verified = RunFilecrc({L"verify", list});
    EXPECT_EQ(verified.exitCode, 0u) << testing::PrintToString(verified.out);
    ASSERT_TRUE(RunOnHost(L"cksfv -f release.sfv > cksfv.out 2>&1; echo $? > cksfv.rc\n"
                          L"rhash -c release.sfv > rhash.out 2>&1; echo $? > rhash.rc"));
    EXPECT_EQ(ReadFileBytes(m_release + L"\\cksfv.rc"), "0\n") << ReadFileBytes(m_release + L"\\cksfv.out");
    EXPECT_EQ(ReadFileBytes(m_release + L"\\rhash.rc"), "0\n") << ReadFileBytes(m_release + L"\\rhash.out");
    const std::string rhashOut = ReadFileBytes(m_release + L"\\rhash.out");
    EXPECT_NE(rhashOut.find(Utf8(L"核心.zip")), std::string::npos) << rhashOut;
    EXPECT_NE(rhashOut.find("Everything OK"), std::string::npos) << rhashOut;
}

TEST_F(FilecrcSfv, EveryNameGenerateListsSurvivesExportAndVerify)
{
    // Names a folder may hold: one that would read as a comment, one that
    // would read as the tagged form of another name, DEL (NTFS takes it).
    const std::wstring names[] = {L";notes.zip", L"CRC32 (b.zip) =", L"a\x7F.zip"};
    for (const std::wstring& name : names)
        WriteFileBytes(m_release + L"\\" + name, "abc");
    ASSERT_EQ(RunFilecrc({L"generate", m_release, L"--version", L"2.0"}).exitCode, 0u);
    const std::wstring list = m_release + L"\\release.sfv";
    const ToolRun exported = RunFilecrc({L"export", m_release, list});
    EXPECT_EQ(exported.exitCode, 0u) << testing::PrintToString(exported.err);
    EXPECT_EQ(exported.out, L"已将 5 个文件的校验和导出到 " + list + L"\r\n");

    const ToolRun verified = RunFilecrc({L"verify", list, L"--type", L"zip"});
    EXPECT_EQ(verified.exitCode, 0u) << testing::PrintToString(verified.out);
    for (const std::wstring& name : names)
        EXPECT_NE(verified.out.find(L"[一致] " + name + L"\r\n"), std::wstring::npos) << testing::PrintToString(name);
    EXPECT_NE(verified.out.find(L"一致 5 个，已更改 0 个，缺失 0 个，无法读取 0 个，新增 0 个"), std::wstring::npos)
        << testing::PrintToString(verified.out);
}

TEST_F(FilecrcSfv, ExportLeavesTheOutputAsItWasWhenItCannotWriteIt)
{
    const std::wstring list = m_release + L"\\release.sfv";
    WriteFileBytes(list, "an older list");
    const std::wstring nowhere = m_release + L"\\no such folder\\out.sfv";
    WriteFileBytes(m_release + L"\\filecrc.txt", ManifestBytes({L"Version:2.0", L"app.zip;3421780262", L"Folder:D:\\rel"}));
    const ToolRun unwritable = RunFilecrc({L"export", m_release, nowhere});
    EXPECT_EQ(unwritable.exitCode, 2u);
    EXPECT_EQ(unwritable.err.rfind(L"未能写入 " + nowhere + L"：", 0), 0u) << testing::PrintToString(unwritable.err);
    const ToolRun noSide = RunFilecrc({L"export", m_root.Child(L"nothing"), list});
    EXPECT_EQ(noSide.exitCode, 2u);
    EXPECT_EQ(noSide.err, L"找不到 " + m_root.Child(L"nothing") + L"\r\n");
    EXPECT_EQ(ReadFileBytes(list), "an older list");
    // Nothing left behind: no temporary file beside the output.
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((m_release + L"\\*.tmp").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE);
    if (search != INVALID_HANDLE_VALUE)
        ::FindClose(search);
}

TEST_F(FilecrcSfv, DiffTakesAnSfvSideWithAnEmptyVersion)
{
    ASSERT_EQ(RunFilecrc({L"generate", m_release, L"--version", L"2.0"}).exitCode, 0u);
    const std::wstring list = m_release + L"\\release.sfv";
    ASSERT_EQ(RunFilecrc({L"export", m_release, list}).exitCode, 0u);
    const ToolRun same = RunFilecrc({L"diff", m_release, list, L"--quiet"});
    EXPECT_EQ(same.exitCode, 0u);
    EXPECT_EQ(same.out, JoinedLines({L"清单版本：2.0 → ", L"相同 2 个，已更改 0 个，新增 0 个，删除 0 个"}));
    const std::wstring other = List(Utf8(L"核心.zip 00000001\r\nsub/深/x.bin 8CDC1683\r\n"), L"other.sfv");
    const ToolRun changed = RunFilecrc({L"diff", list, other, L"--json"});
    EXPECT_EQ(changed.exitCode, 1u);
    const json report = json::parse(changed.outBytes);
    EXPECT_EQ(report["new"], json({{"path", Utf8(other)}, {"version", ""}}));
    EXPECT_EQ(report["summary"], json({{"same", 0}, {"changed", 1}, {"added", 1}, {"removed", 1}}));
    // A line that is no entry could hide a file: the side is refused.
    const std::wstring bad = List("app.zip CBF43926\r\n?\r\n", L"bad.sfv");
    const ToolRun refused = RunFilecrc({L"diff", list, bad});
    EXPECT_EQ(refused.exitCode, 2u);
    EXPECT_EQ(refused.err, L"SFV 文件 " + bad + L" 第 2 行：既不是注释，也不是“文件名 8位十六进制CRC”或“CRC32 (文件名) = 8位十六进制CRC”\r\n");
}

} // namespace
