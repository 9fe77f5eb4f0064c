// A release that lies deeper than the classic path limit of 260 characters,
// named in every spelling a user or a build server gives: as it is, in the
// extended-length form, relative, with "/" separators, on a share. Every
// command works on it as on a short one, and every message names it as it
// was given; the dialog keeps its limit.
#include "filecrc_runner.h"
#include "program_driver.h"
#include "res/resource.h"
#include "temp_folder.h"
#include "zip_layout.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::wstring>;
using nlohmann::json;

// A --json report's document; null when it is none.
json Report(const ToolRun& run)
{
    return json::parse(run.outBytes, nullptr, false);
}

const char kAppBytes[] = "123456789"; // CRC-32 3421780262
const char kCoreBytes[] = "abc";      // CRC-32 891568578

// The ZIP files of `folder` in the order the system lists them.
Lines ZipFilesListed(const std::wstring& folder)
{
    Lines names;
    WIN32_FIND_DATAW entry{};
    HANDLE search = ::FindFirstFileW((L"\\\\?\\" + folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = entry.cFileName;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, L".zip") == 0)
            names.push_back(name);
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return names;
}

std::wstring ChecksumOf(const std::wstring& name)
{
    return name == L"app.zip" ? L"3421780262" : name == L"empty.zip" ? L"0" : L"891568578";
}

std::wstring WithSlashes(std::wstring path)
{
    for (wchar_t& ch : path)
        if (ch == L'\\')
            ch = L'/';
    return path;
}

// A release folder more than 300 characters deep below a test folder, which
// is also shared as \\localhost\SHARE (Wine reaches a share through a link
// in its prefix's dosdevices\unc folder) and is the current folder.
class DeepRelease : public testing::Test {
protected:
    void SetUp() override
    {
        m_deep = m_root.AddDeepFolder(300);
        m_below = m_deep.substr(m_root.Path().size() + 1);
        for (const std::wstring& folder : {m_deep, m_root.AddFolder(L"short")}) {
            WriteFileBytes(folder + L"\\app.zip", kAppBytes);
            WriteFileBytes(folder + L"\\empty.zip", "");
            WriteFileBytes(folder + L"\\核心.zip", kCoreBytes);
            WriteFileBytes(folder + L"\\readme.txt", "not listed");
        }
        m_share = L"qf-share-" + std::to_wstring(::GetCurrentProcessId());
        m_unc = HostPath(L"C:\\") + L"../dosdevices/unc";
        m_shares = m_unc + L"/localhost";
        const std::wstring shareRoot = L"\\\\localhost\\" + m_share;
        m_link = m_shares + L"/" + m_share;
        ASSERT_TRUE(RunHostCommand(L"/bin/sh -c \"mkdir -p '" + m_shares + L"' && ln -sfn '" + HostPath(m_root.Path()) +
                                       L"' '" + m_link + L"'\"",
                                   [&] { return FileExists(shareRoot + L"\\short\\app.zip"); }))
            << "the test folder could not be shared";
        m_current = std::make_unique<CurrentFolder>(m_root.Path());
        ASSERT_TRUE(m_current->IsSet());
    }

    void TearDown() override
    {
        m_current.reset();
        // The link goes, and the folders it lay in once empty.
        RunHostCommand(L"/bin/sh -c \"rm -f '" + m_link + L"'; rmdir '" + m_shares + L"' '" + m_unc +
                           L"' 2>/dev/null\"",
                       [&] { return !FileExists(L"\\\\localhost\\" + m_share); });
    }

    // Every spelling of the deep release folder.
    Lines Spellings() const
    {
        const std::wstring share = L"localhost\\" + m_share + L"\\" + m_below;
        return {m_deep,
                m_deep + L"\\",
                L"\\\\?\\" + m_deep,
                L"\\\\?\\" + m_deep + L"\\",
                m_below,
                WithSlashes(m_below),
                WithSlashes(m_deep),
                L".\\" + m_below + L"\\..\\" + m_below.substr(m_below.rfind(L'\\') + 1),
                L"\\\\" + share,
                L"\\\\?\\UNC\\" + share};
    }

    // The manifest that generation writes for the folder as `given`.
    std::string ExpectedManifest(const std::wstring& given) const
    {
        Lines lines = {L"Version:1.0"};
        for (const std::wstring& name : ZipFilesListed(m_deep))
            lines.push_back(name + L";" + ChecksumOf(name));
        lines.push_back(L"Folder:" + given);
        return ManifestBytes(lines);
    }

    // What verify prints when every listed ZIP file matches.
    std::wstring AllMatching() const
    {
        Lines lines = {L"清单版本：1.0"};
        for (const std::wstring& name : ZipFilesListed(m_deep))
            lines.push_back(L"[一致] " + name);
        lines.push_back(L"一致 3 个，已更改 0 个，缺失 0 个，无法读取 0 个，新增 0 个");
        lines.push_back(L"校验通过！");
        return JoinedLines(lines);
    }

    TempFolder m_root;
    std::wstring m_deep;  // in full
    std::wstring m_below; // relative to the test folder
    std::wstring m_share;
    std::wstring m_unc;    // the host's folder of Wine's servers
    std::wstring m_shares; // the host's folder of the shares of "localhost"
    std::wstring m_link;   // the share there
    std::unique_ptr<CurrentFolder> m_current;
};

TEST_F(DeepRelease, GeneratesAndVerifiesInEverySpellingOfItsPath)
{
    ASSERT_GT(m_deep.size() + sizeof "\\filecrc.txt", 300u);
    for (const std::wstring& given : Spellings()) {
        SCOPED_TRACE(testing::PrintToString(given));
        const ToolRun generated = RunFilecrc({L"generate", given, L"--version", L"1.0"});
        EXPECT_EQ(generated.exitCode, 0u) << testing::PrintToString(generated.err);
        EXPECT_EQ(generated.out, L"生成成功！\r\n");
        EXPECT_EQ(ReadFileBytes(m_deep + L"\\filecrc.txt"), ExpectedManifest(given)) << "the folder line as given";

        const ToolRun verified = RunFilecrc({L"verify", given, L"--type", L"zip"});
        EXPECT_EQ(verified.exitCode, 0u) << testing::PrintToString(verified.err);
        EXPECT_EQ(verified.out, AllMatching());
    }
}

TEST_F(DeepRelease, NamesItsPathAsGivenInEveryMessage)
{
    for (const std::wstring& given : {m_below, L"\\\\?\\" + m_deep, WithSlashes(m_deep)}) {
        SCOPED_TRACE(testing::PrintToString(given));
        const ToolRun generated = RunFilecrc({L"generate", given, L"--version", L"1.0", L"--json"});
        EXPECT_EQ(generated.exitCode, 0u);
        EXPECT_EQ(Report(generated).value("manifest", ""), Utf8(given + L"\\filecrc.txt"));

        // A listed file gone and one that cannot be read (a folder by its name).
        WriteFileBytes(m_deep + L"\\filecrc.txt",
                       ManifestBytes({L"Version:1.0", L"app.zip;3421780262", L"gone.zip;7", L"dir.zip;9", L"Folder:x"}));
        const std::wstring folder = m_deep + L"\\dir.zip";
        ::CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr);
        const ToolRun verified = RunFilecrc({L"verify", given});
        EXPECT_EQ(verified.exitCode, 1u);
        EXPECT_EQ(verified.out, JoinedLines({L"清单版本：1.0", L"[一致] app.zip", L"[缺失] gone.zip",
                                             L"[无法读取] dir.zip：对 " + given + L"\\dir.zip 的访问被拒绝。",
                                             L"一致 1 个，已更改 0 个，缺失 1 个，无法读取 1 个", L"校验未通过！"}));
        const json report = Report(RunFilecrc({L"verify", given, L"--json"}));
        ::RemoveDirectoryW((L"\\\\?\\" + folder).c_str());
        ASSERT_TRUE(report.contains("files")) << report;
        EXPECT_EQ(report["manifest"]["path"], Utf8(given + L"\\filecrc.txt"));
        EXPECT_EQ(report["files"][2]["reason"], Utf8(L"对 " + given + L"\\dir.zip 的访问被拒绝。"));

        const ToolRun nothing = RunFilecrc({L"verify", given + L"\\nothing"});
        EXPECT_EQ(nothing.exitCode, 2u);
        EXPECT_EQ(nothing.err, L"找不到 " + given + L"\\nothing\r\n");
    }
}

TEST_F(DeepRelease, ComparesExportsAndChecksReleaseZipsAndListsThere)
{
    const std::wstring shortFolder = m_root.Child(L"short");
    ASSERT_EQ(RunFilecrc({L"generate", shortFolder, L"--version", L"1.0"}).exitCode, 0u);
    ASSERT_EQ(RunFilecrc({L"generate", m_deep, L"--version", L"1.1"}).exitCode, 0u);
    // The short release packed as a release ZIP lies in the deep folder.
    RawArchive archive;
    for (const char* name : {"filecrc.txt", "app.zip", "empty.zip"}) {
        RawMember member;
        member.name = std::string("Rel/") + name;
        member.data = ReadFileBytes(shortFolder + L"\\" + std::wstring(name, name + strlen(name)));
        archive.members.push_back(member);
    }
    RawMember core;
    core.name = "Rel/\xE6\xA0\xB8\xE5\xBF\x83.zip"; // 核心.zip, marked UTF-8
    core.flags = 0x800;
    core.data = kCoreBytes;
    archive.members.push_back(core);
    WriteFileBytes(m_deep + L"\\release.zip", BuildZip(archive));

    for (const std::wstring& given : {m_below, L"\\\\?\\" + m_deep, WithSlashes(m_deep)}) {
        SCOPED_TRACE(testing::PrintToString(given));
        const ToolRun diff = RunFilecrc({L"diff", shortFolder, given});
        EXPECT_EQ(diff.exitCode, 0u) << testing::PrintToString(diff.err);
        EXPECT_EQ(diff.out.substr(0, diff.out.find(L"\r\n")), L"清单版本：1.0 → 1.1");
        const ToolRun named = RunFilecrc({L"diff", given + L"\\filecrc.txt", shortFolder, L"--json"});
        EXPECT_EQ(named.exitCode, 0u);
        EXPECT_EQ(Report(named)["old"]["path"], Utf8(given + L"\\filecrc.txt"));

        const std::wstring zip = given + L"\\release.zip";
        const ToolRun inArchive = RunFilecrc({L"verify", zip, L"--type", L"zip", L"--json"});
        EXPECT_EQ(inArchive.exitCode, 0u) << testing::PrintToString(inArchive.out);
        EXPECT_EQ(Report(inArchive)["manifest"]["path"], Utf8(zip + L"\\Rel\\filecrc.txt"));
        EXPECT_EQ(RunFilecrc({L"diff", zip, given}).exitCode, 0u);

        const std::wstring list = given + L"\\release.sfv";
        const ToolRun exported = RunFilecrc({L"export", given, list});
        EXPECT_EQ(exported.exitCode, 0u) << testing::PrintToString(exported.err);
        EXPECT_EQ(exported.out, L"已将 3 个文件的校验和导出到 " + list + L"\r\n");
        const ToolRun checked = RunFilecrc({L"verify", list, L"--json"});
        EXPECT_EQ(checked.exitCode, 0u) << testing::PrintToString(checked.out);
        const json report = Report(checked);
        ASSERT_TRUE(report.contains("manifest")) << checked.outBytes;
        EXPECT_EQ(report["manifest"]["path"], Utf8(list));
        EXPECT_EQ(report["manifest"]["folder"], Utf8(given)) << "the files lie beside it, as given";
        EXPECT_EQ(report["summary"]["matching"], 3);
        ::DeleteFileW((L"\\\\?\\" + m_deep + L"\\release.sfv").c_str());

        const std::wstring sums = given + L"\\SHA256SUMS";
        const ToolRun digested = RunFilecrc({L"export", given, sums});
        EXPECT_EQ(digested.exitCode, 0u) << testing::PrintToString(digested.err);
        EXPECT_EQ(digested.out, L"已将 3 个文件的 SHA-256 摘要导出到 " + sums + L"\r\n");
        const json summed = Report(RunFilecrc({L"verify", sums, L"--json"}));
        ASSERT_TRUE(summed.contains("manifest")) << summed;
        EXPECT_EQ(summed["manifest"]["folder"], Utf8(given));
        EXPECT_EQ(summed["summary"]["matching"], 3);
        ::DeleteFileW((L"\\\\?\\" + m_deep + L"\\SHA256SUMS").c_str());
    }
}

// A release named by its name alone, or by "." for the current folder, as
// a script that first changes into it does.
TEST(RelativePaths, NameTheCurrentFolderAsGiven)
{
    TempFolder folder;
    WriteFileBytes(folder.Path() + L"\\app.zip", kAppBytes);
    WriteFileBytes(folder.Path() + L"\\empty.zip", "");
    const CurrentFolder current(folder.Path());
    ASSERT_TRUE(current.IsSet());

    ASSERT_EQ(RunFilecrc({L"generate", L".", L"--version", L"1.0"}).exitCode, 0u);
    const std::string manifest = ReadFileBytes(folder.Path() + L"\\filecrc.txt");
    EXPECT_EQ(manifest.substr(manifest.size() - Utf16Bytes(L"Folder:.\r\n").size()), Utf16Bytes(L"Folder:.\r\n"));
    const ToolRun exported = RunFilecrc({L"export", L".", L"list.sfv"});
    EXPECT_EQ(exported.out, L"已将 2 个文件的校验和导出到 list.sfv\r\n");

    ::CreateDirectoryW(folder.Child(L"dir.zip").c_str(), nullptr);
    WriteFileBytes(folder.Path() + L"\\list.sfv", "app.zip CBF43926\r\ndir.zip 00000009\r\n");
    const ToolRun checked = RunFilecrc({L"verify", L"list.sfv"});
    EXPECT_EQ(checked.exitCode, 1u);
    EXPECT_NE(checked.out.find(L"[无法读取] dir.zip：对 .\\dir.zip 的访问被拒绝。\r\n"), std::wstring::npos)
        << testing::PrintToString(checked.out);
    EXPECT_EQ(Report(RunFilecrc({L"verify", L"list.sfv", L"--json"}))["manifest"]["folder"], ".");
}

// The dialog keeps the classic limit where the console tool reaches on: a
// folder whose own manifest fits but whose file does not, and one too deep
// for its manifest.
TEST(OnTheDisplay, TheDialogKeepsItsPathLimitWhereTheConsoleToolReachesOn)
{
    TempFolder root;
    const std::wstring nearLimit = root.AddFolder(std::wstring(240 - root.Path().size() - 1, L'f'));
    ASSERT_EQ(nearLimit.size(), 240u);
    const std::wstring longName = L"a-name-that-takes-its-path-past-260.zip";
    ASSERT_GE(nearLimit.size() + 1 + longName.size(), 260u);
    WriteFileBytes(nearLimit + L"\\app.zip", kAppBytes);
    WriteFileBytes(nearLimit + L"\\" + longName, kCoreBytes);
    const std::wstring deep = root.AddDeepFolder(300);
    WriteFileBytes(deep + L"\\app.zip", kAppBytes);

    const auto generateInDialog = [](const std::wstring& folder) {
        ProgramDriver program(g_quillfenPath);
        program.Choose(IDC_TYPE_ZIP);
        program.SetText(IDC_FOLDER, folder);
        program.SetText(IDC_VERSION, L"1.0");
        program.Click(IDOK);
        return program.DismissMessageBoxes();
    };
    const auto entryLines = [](const std::wstring& folder) {
        const std::string bytes = ReadFileBytes(folder + L"\\filecrc.txt");
        const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
        Lines entries;
        for (size_t at = text.find(L"\r\n") + 2; text.compare(at, 7, L"Folder:") != 0; at = text.find(L"\r\n", at) + 2)
            entries.push_back(text.substr(at, text.find(L"\r\n", at) - at));
        std::sort(entries.begin(), entries.end());
        return entries;
    };

    EXPECT_EQ(generateInDialog(nearLimit), Lines{L"生成成功！"});
    EXPECT_EQ(entryLines(nearLimit), (Lines{longName + L";0", L"app.zip;3421780262"}))
        << "the dialog cannot open a file whose path passes its limit";
    const ToolRun generated = RunFilecrc({L"generate", nearLimit, L"--version", L"1.0"});
    EXPECT_EQ(generated.exitCode, 0u);
    EXPECT_EQ(entryLines(nearLimit), (Lines{longName + L";891568578", L"app.zip;3421780262"}));

    EXPECT_EQ(generateInDialog(deep), Lines{L"生成失败！"});
    EXPECT_FALSE(FileExists(deep + L"\\filecrc.txt")) << "nothing is written where the dialog cannot reach";
    EXPECT_EQ(RunFilecrc({L"generate", deep, L"--version", L"1.0"}).exitCode, 0u);
    EXPECT_EQ(entryLines(deep), Lines{L"app.zip;3421780262"});
}

} // namespace
