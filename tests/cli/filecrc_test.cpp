// The console tool, run as a script runs it: exit codes, what it prints,
// and the manifests it writes and reads.
#include "filecrc_runner.h"
#include "malformed_manifests.h"
#include "program_driver.h"
#include "res/resource.h"
#include "temp_folder.h"

#include "manifest/generate.h"
#include "manifest/manifest_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::wstring>;

ParsedManifest ManifestIn(const std::wstring& folder)
{
    const std::string bytes = ReadFileBytes(folder + L"\\filecrc.txt");
    return ParseManifest(bytes.data(), bytes.size());
}

// The verify output of a manifest in which every file matches.
std::wstring AllMatchingReport(const ParsedManifest& manifest)
{
    Lines lines = {L"清单版本：" + manifest.version.Str()};
    for (const ManifestEntry& entry : manifest.entries)
        lines.push_back(L"[一致] " + entry.name.Str());
    lines.push_back(L"一致 " + std::to_wstring(manifest.entries.size()) + L" 个，已更改 0 个，缺失 0 个，无法读取 0 个");
    lines.push_back(L"校验通过！");
    return JoinedLines(lines);
}

TEST(Filecrc, GeneratesTheDialogsBytesAndVerifiesThemBack)
{
    TempFolder folder;
    folder.AddFile(L"app.zip", "123456789");
    folder.AddFile(L"a;b.zip", "abc");
    folder.AddFile(L"\U0001F600.zip", "abc");
    folder.AddFile(L"%2%1.zip", "abc");
    folder.AddFile(L"empty.zip");
    folder.AddFile(L"readme.txt", "not listed");
    const std::wstring version = L"2.3 正式版 %1";

    const ToolRun generated = RunFilecrc({L"generate", folder.Path(), L"--version", version});
    EXPECT_EQ(generated.exitCode, 0u);
    EXPECT_EQ(generated.out, L"生成成功！\r\n");
    EXPECT_EQ(generated.err, L"");
    const std::string written = ReadFileBytes(folder.Child(L"filecrc.txt"));
    ASSERT_EQ(GenerateCrcFile(CString(folder.Path().c_str()), CString(version.c_str()), 0), GenerateOutcome::Succeeded);
    EXPECT_EQ(written, ReadFileBytes(folder.Child(L"filecrc.txt"))) << "the same bytes as the dialog's generation";

    const ParsedManifest manifest = ManifestIn(folder.Path());
    ASSERT_EQ(manifest.fault, ManifestFault::None);
    ASSERT_EQ(manifest.entries.size(), 5u);
    const ToolRun verified = RunFilecrc({L"verify", folder.Path()});
    EXPECT_EQ(verified.exitCode, 0u);
    EXPECT_EQ(verified.out, AllMatchingReport(manifest));
    EXPECT_EQ(verified.err, L"");
}

TEST(Filecrc, VerifyNamesEachDifferenceAndFailsOnIt)
{
    struct Case {
        const char* label;
        std::function<void(const TempFolder&)> change;
        std::vector<std::wstring> options;
        DWORD exitCode;
        Lines expected; // the lines after the version line
    };
    const std::wstring allMatch = L"一致 1 个，已更改 0 个，缺失 0 个，无法读取 0 个";
    const Case cases[] = {
        {"one byte changed", [](const TempFolder& f) { WriteFileBytes(f.Child(L"app.zip"), "123456780"); }, {}, 1,
         {L"[已更改] app.zip（清单中为 3421780262，现在为 2988999042）", L"一致 0 个，已更改 1 个，缺失 0 个，无法读取 0 个",
          L"校验未通过！"}},
        {"listed file deleted", [](const TempFolder& f) { ::DeleteFileW(f.Child(L"app.zip").c_str()); }, {}, 1,
         {L"[缺失] app.zip", L"一致 0 个，已更改 0 个，缺失 1 个，无法读取 0 个", L"校验未通过！"}},
        {"new file, not looked for", [](const TempFolder& f) { f.AddFile(L"new.zip", "abc"); }, {}, 0,
         {L"[一致] app.zip", allMatch, L"校验通过！"}},
        {"new file of the kind", [](const TempFolder& f) { f.AddFile(L"new.zip", "abc"); }, {L"--type", L"zip"}, 1,
         {L"[一致] app.zip", L"[新增] new.zip", allMatch + L"，新增 1 个", L"校验未通过！"}},
        {"new file of another kind", [](const TempFolder& f) { f.AddFile(L"new.zip", "abc"); }, {L"--type", L"modules"}, 0,
         {L"[一致] app.zip", allMatch + L"，新增 0 个", L"校验通过！"}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        folder.AddFile(L"app.zip", "123456789");
        ASSERT_EQ(RunFilecrc({L"generate", folder.Path(), L"--version", L"7"}).exitCode, 0u) << c.label;
        c.change(folder);
        std::vector<std::wstring> arguments = {L"verify", folder.Path()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun run = RunFilecrc(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.label;
        Lines expected = {L"清单版本：7"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(run.out, JoinedLines(expected)) << c.label;
        EXPECT_EQ(run.err, L"") << c.label;
    }
}

TEST(Filecrc, WritesUtf16ToAConsole)
{
    TempFolder folder;
    folder.AddFile(L"中文.zip", "abc");
    folder.AddFile(L"\U0001F600.zip", "abc");
    // On a console the progress line is drawn on standard error and cleared
    // at the end: the screen ends as it would without it.
    const std::vector<std::wstring> generated =
        RunInConsole(g_filecrcPath, {L"generate", folder.Path(), L"--version", L"版本一"});
    if (generated.empty())
        GTEST_SKIP() << "no console can be had here";
    EXPECT_EQ(generated, std::vector<std::wstring>{L"生成成功！"});
    const ParsedManifest manifest = ManifestIn(folder.Path());

    const std::vector<std::wstring> screen = RunInConsole(g_filecrcPath, {L"verify", folder.Path()});
    Lines expected = {L"清单版本：版本一"};
    for (const ManifestEntry& entry : manifest.entries)
        expected.push_back(L"[一致] " + entry.name.Str());
    expected.push_back(L"一致 2 个，已更改 0 个，缺失 0 个，无法读取 0 个");
    expected.push_back(L"校验通过！");
    EXPECT_EQ(screen, expected);
}

TEST(Filecrc, QuietVerifyLeavesOutOnlyTheMatchingLines)
{
    TempFolder folder;
    folder.AddFile(L"a.zip", "abc");
    folder.AddFile(L"b.zip", "abc");
    folder.AddFile(L"c.zip", "abc");
    ASSERT_EQ(RunFilecrc({L"generate", folder.Path(), L"--version", L"1"}).exitCode, 0u);
    WriteFileBytes(folder.Child(L"b.zip"), "abd");
    folder.AddFile(L"new.zip", "abc");

    const ToolRun full = RunFilecrc({L"verify", folder.Path(), L"--type", L"zip"});
    const ToolRun quiet = RunFilecrc({L"verify", folder.Path(), L"--type", L"zip", L"--quiet"});
    EXPECT_EQ(full.exitCode, 1u);
    EXPECT_EQ(quiet.exitCode, 1u);
    EXPECT_EQ(quiet.err, L"");
    std::wstring expected;
    int left = 0;
    for (size_t at = 0; at < full.out.size();) {
        const size_t end = full.out.find(L"\r\n", at) + 2;
        const std::wstring line = full.out.substr(at, end - at);
        if (line.rfind(L"[一致] ", 0) == 0)
            ++left;
        else
            expected += line;
        at = end;
    }
    EXPECT_EQ(left, 2) << testing::PrintToString(full.out);
    EXPECT_EQ(quiet.out, expected);
    EXPECT_NE(quiet.out.find(L"[已更改] b.zip"), std::wstring::npos);
    EXPECT_NE(quiet.out.find(L"[新增] new.zip"), std::wstring::npos);
}

// The progress line as --progress writes it into a file: each drawing
// begins with CR, and the last one is blanks that clear the line.
void ExpectProgressDrawnAndCleared(const std::wstring& err, const std::wstring& expectedStart)
{
    ASSERT_FALSE(err.empty()) << "no progress";
    EXPECT_EQ(err.front(), L'\r');
    EXPECT_NE(err.find(expectedStart), std::wstring::npos) << testing::PrintToString(err);
    const size_t lastCr = err.find_last_of(L'\r', err.size() - 2);
    ASSERT_NE(lastCr, std::wstring::npos);
    EXPECT_EQ(err.back(), L'\r');
    const std::wstring cleared = err.substr(lastCr + 1, err.size() - lastCr - 2);
    EXPECT_FALSE(cleared.empty());
    EXPECT_EQ(cleared.find_first_not_of(L' '), std::wstring::npos) << testing::PrintToString(cleared);
    EXPECT_EQ(err.find(L'\n'), std::wstring::npos) << "the line is rewritten in place, never ended";
}

TEST(Filecrc, ProgressGoesToStandardErrorOnlyWhereAskedAndLeavesTheOutputAsItWas)
{
    TempFolder folder;
    folder.AddFile(L"a.zip", "abc");
    folder.AddFile(L"b.zip", "123456789");
    folder.AddFile(L"lib.dll", "abc");
    const ToolRun generated = RunFilecrc({L"generate", folder.Path(), L"--version", L"1", L"--progress"});
    EXPECT_EQ(generated.exitCode, 0u);
    EXPECT_EQ(generated.out, L"生成成功！\r\n");
    ExpectProgressDrawnAndCleared(generated.err, L"\r0/2 个文件，0/1 MB，");

    for (const auto& options : std::vector<std::vector<std::wstring>>{{}, {L"--json"}, {L"--quiet"}}) {
        std::vector<std::wstring> arguments = {L"verify", folder.Path()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const ToolRun plain = RunFilecrc(arguments);
        EXPECT_EQ(plain.err, L"") << "no progress into a file unless asked";
        arguments.push_back(L"--progress");
        const ToolRun shown = RunFilecrc(arguments);
        EXPECT_EQ(shown.exitCode, plain.exitCode);
        EXPECT_EQ(shown.out, plain.out) << testing::PrintToString(options);
        ExpectProgressDrawnAndCleared(shown.err, L"\r0/2 个文件，0/1 MB，");
        arguments.back() = L"--no-progress";
        EXPECT_EQ(RunFilecrc(arguments).err, L"");
    }
}

TEST(Filecrc, GenerateGivesTheDialogsTextsAndAnExitCodePerOutcome)
{
    TempFolder folder;
    folder.AddFile(L"lib.dll", "123456789");
    folder.AddFile(L"app.zip", "abc");
    struct Case {
        std::vector<std::wstring> arguments;
        DWORD exitCode;
        std::wstring out;
        std::wstring err;
    };
    const Case cases[] = {
        {{L"generate"}, 2, L"", L"请输入软件版本号\r\n生成失败！\r\n"},
        {{L"generate", folder.Path(), L"--version", L""}, 2, L"", L"请输入软件版本号\r\n生成失败！\r\n"},
        {{L"generate", L"", L"--version", L"1"}, 3, L"", L"请选择要保存的文件目录！\r\n生成失败！\r\n"},
        {{L"generate", folder.Child(L"no such folder"), L"--version", L"1"}, 4, L"", L"生成失败！\r\n"},
        {{L"generate", L"--type", L"modules", L"--version", L"1", L"--", folder.Path()}, 0, L"生成成功！\r\n", L""},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunFilecrc(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.out, c.out) << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.err, c.err) << testing::PrintToString(c.arguments);
    }
    EXPECT_EQ(ReadFileBytes(folder.Child(L"filecrc.txt")),
              ManifestBytes({L"Version:1", L"lib.dll;3421780262", L"Folder:" + folder.Path()}));
}

TEST(OnTheSmallVolume, FilecrcGenerateOnAFullDiskPrintsTheDialogsErrorText)
{
    const std::wstring folder = FullVolumeFolder(L"cli");
    if (folder.empty())
        GTEST_SKIP() << "no small volume: this machine refused the tmpfs mount";

    const ToolRun run = RunFilecrc({L"generate", folder, L"--version", L"1.0"});
    EXPECT_EQ(run.exitCode, 5u);
    EXPECT_EQ(run.out, L"");
    EXPECT_EQ(run.err, L"访问 " + folder + L"\\filecrc.txt 时磁盘已满。\r\n");

    const ToolRun verified = RunFilecrc({L"verify", folder});
    EXPECT_EQ(verified.exitCode, 2u) << "the cut manifest is never taken as verified";
    EXPECT_EQ(verified.out, L"");
    EXPECT_NE(verified.err.find(L"清单不完整"), std::wstring::npos) << testing::PrintToString(verified.err);
    RemoveTree(folder);
}

// On the test file system, files fail as their names tell (see
// tests/fuse/failing_fs.py): "unreadable" files fail every read,
// "unsized" ones cannot tell their length once open, "unopenable" ones are
// listed but cannot be opened, and in a folder named write-fails-after-N the
// manifest's writes fail beyond N bytes. Each failure is EIO, which Wine
// reports as a device that is not ready.
const char* const kNoFailingVolume = "no failing file system: this machine could not mount the FUSE file system";
const std::string kAbc = "abc";
const std::wstring kAbcChecksum = L"891568578";

TEST(Filecrc, GenerateStopsAtAFileThatFailsOnceOpenAndNamesIt)
{
    const std::wstring volume = FailingVolume();
    if (volume.empty())
        GTEST_SKIP() << kNoFailingVolume;
    TempFolder root(volume);
    struct Case {
        const wchar_t* folder;
        std::vector<std::wstring> files; // each holding "abc"
        DWORD exitCode;
        const wchar_t* failing; // the file the error text names; null when the manifest is written whole
        Lines entries;          // the entry lines the manifest keeps
        const wchar_t* warning = nullptr; // standard error's line before the dialog's text
    };
    const std::wstring a = L"a.zip;" + kAbcChecksum;
    const Case cases[] = {
        {L"read fails", {L"a.zip", L"b-unreadable.zip", L"c.zip"}, 5, L"b-unreadable.zip", {a}},
        {L"length cannot be had", {L"a.zip", L"b-unsized.zip", L"c.zip"}, 5, L"b-unsized.zip", {a}},
        // The version line and two entry lines take 96 bytes; the third does not fit.
        {L"write-fails-after-100", {L"a.zip", L"b.zip", L"c.zip"}, 5, L"filecrc.txt", {a, L"b.zip;" + kAbcChecksum}},
        // Listed with 0, as the dialog lists it, but not a success; Wine
        // reports the failed open as an invalid access (998), which is not
        // tried again.
        {L"listed but cannot be opened", {L"a.zip", L"b-unopenable.zip", L"c.zip"}, 6, nullptr,
         {a, L"b-unopenable.zip;0", L"c.zip;" + kAbcChecksum}, L"无法打开 b-unopenable.zip（系统错误 998）：清单中记为 0"},
    };
    for (const Case& c : cases) {
        const std::wstring folder = root.AddFolder(c.folder);
        for (const std::wstring& name : c.files)
            WriteFileBytes(folder + L"\\" + name, kAbc);

        // One worker, and more workers than files.
        for (const wchar_t* workers : {L"1", L"4"}) {
            const ToolRun run = RunFilecrc({L"generate", folder, L"--version", L"1.0", L"--threads", workers});
            EXPECT_EQ(run.exitCode, c.exitCode) << testing::PrintToString(c.folder) << " " << testing::PrintToString(workers);
            Lines left = {L"Version:1.0"};
            left.insert(left.end(), c.entries.begin(), c.entries.end());
            if (c.failing) {
                EXPECT_EQ(run.out, L"") << testing::PrintToString(c.folder);
                EXPECT_EQ(run.err, L"访问 " + folder + L"\\" + c.failing + L" 时遇到硬件 I/O 错误。\r\n");
            } else if (c.warning) {
                EXPECT_EQ(run.out, L"");
                EXPECT_EQ(run.err, JoinedLines({c.warning, L"生成成功！"}));
                left.push_back(L"Folder:" + folder);
            } else {
                EXPECT_EQ(run.out, L"生成成功！\r\n");
                EXPECT_EQ(run.err, L"");
                left.push_back(L"Folder:" + folder);
            }
            EXPECT_EQ(ReadFileBytes(folder + L"\\filecrc.txt"), ManifestBytes(left)) << testing::PrintToString(c.folder);
        }
    }
}

TEST(Filecrc, VerifyCountsFilesThatFailAsUnreadableAndSaysWhy)
{
    const std::wstring volume = FailingVolume();
    if (volume.empty())
        GTEST_SKIP() << kNoFailingVolume;
    TempFolder folder(volume);
    const Lines names = {L"a.zip", L"b-unreadable.zip", L"c-unsized.zip", L"d-unopenable.zip"};
    Lines manifest = {L"Version:2.0"};
    for (const std::wstring& name : names) {
        folder.AddFile(name, kAbc);
        manifest.push_back(name + L";" + kAbcChecksum);
    }
    manifest.push_back(L"Folder:" + folder.Path());
    WriteFileBytes(folder.Child(L"filecrc.txt"), ManifestBytes(manifest));

    for (const wchar_t* workers : {L"1", L"4"}) {
        const ToolRun run = RunFilecrc({L"verify", folder.Path(), L"--threads", workers});
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_EQ(run.out, JoinedLines({L"清单版本：2.0", L"[一致] a.zip",
                                   L"[无法读取] b-unreadable.zip：访问 " + folder.Child(L"b-unreadable.zip") + L" 时遇到硬件 I/O 错误。",
                                   L"[无法读取] c-unsized.zip：访问 " + folder.Child(L"c-unsized.zip") + L" 时遇到硬件 I/O 错误。",
                                   // Wine reports a failed open as an invalid access, a cause of no text of its own.
                                   L"[无法读取] d-unopenable.zip：访问 " + folder.Child(L"d-unopenable.zip") + L" 时发生未知错误。",
                                   L"一致 1 个，已更改 0 个，缺失 0 个，无法读取 3 个", L"校验未通过！"}))
            << testing::PrintToString(workers);
        EXPECT_EQ(run.err, L"");
    }
}

TEST(Filecrc, VerifyOpensNothingWhereAFolderOnTheWayCannotBeListed)
{
    // Without a folder's names, "app.zip." or an 8.3 name would open
    // app.zip: one file would be checked under another's name.
    const std::wstring volume = FailingVolume();
    if (volume.empty())
        GTEST_SKIP() << kNoFailingVolume;
    TempFolder root(volume);
    const std::wstring folder = root.Child(L"rel-unlistable");
    const std::wstring list = folder + L"\\list.sfv";
    const UnlistableFolder unlistable(
        folder, {{L"app.zip", kAbc},
                 {L"filecrc.txt", ManifestBytes({L"Version:2.0", L"app.zip;" + kAbcChecksum, L"app.zip.;" + kAbcChecksum,
                                                 L"Folder:" + folder})},
                 {L"list.sfv", "app.zip. 352441C2\r\n"}});
    const std::wstring refusal = L"无法列出文件夹 " + folder + L" 中的文件，清单中的名称无法与文件夹中的名称核对，没有校验任何文件：对 " +
                                 folder + L" 的访问被拒绝。";
    const ToolRun run = RunFilecrc({L"verify", folder});
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_EQ(run.out, L"清单版本：2.0\r\n");
    EXPECT_EQ(run.err, refusal + L"\r\n");
    const ToolRun sfv = RunFilecrc({L"verify", list});
    EXPECT_EQ(sfv.exitCode, 2u);
    EXPECT_EQ(sfv.out, L"");
    EXPECT_EQ(sfv.err, refusal + L"\r\n");

    // A subfolder an SFV file's name leads into: that name alone is unreadable.
    const std::wstring outer = root.AddFolder(L"rel");
    WriteFileBytes(outer + L"\\app.zip", kAbc);
    const UnlistableFolder sub(outer + L"\\sub-unlistable", {{L"app.zip", kAbc}});
    const std::wstring nested = outer + L"\\list.sfv";
    WriteFileBytes(nested, "app.zip 352441C2\r\nsub-unlistable/app.zip. 352441C2\r\n");
    const ToolRun inner = RunFilecrc({L"verify", nested});
    EXPECT_EQ(inner.exitCode, 1u);
    EXPECT_EQ(inner.out, JoinedLines({L"SFV 文件：" + nested + L"（编码：UTF-8）", L"[一致] app.zip",
                                      L"[无法读取] sub-unlistable\\app.zip.：对 " + sub.Path() + L" 的访问被拒绝。",
                                      L"一致 1 个，已更改 0 个，缺失 0 个，无法读取 1 个", L"校验未通过！"}));
}

// A folder that cannot be listed, or whose listing fails part way (after
// the first batch of names, as a share that drops), was not listed: generate
// writes nothing and keeps the manifest there byte for byte, verify of any
// list in it refuses, and so does export.
TEST(Filecrc, AFolderNotListedToItsEndIsNeverStampedVerifiedOrExported)
{
    const std::wstring volume = FailingVolume();
    if (volume.empty())
        GTEST_SKIP() << kNoFailingVolume;
    TempFolder root(volume);
    const std::wstring first = L"release-file-0-with-a-name-long-enough-to-fill-a-batch.zip";
    const std::string manifest = ManifestBytes({L"Version:1.0", first + L";" + kAbcChecksum, L"Folder:D:\\rel"});
    const std::vector<std::pair<std::wstring, std::string>> lists = {
        {L"filecrc.txt", manifest},
        {L"list.sfv", Utf8(first) + " 352441C2\r\n"},
        {L"SHA256SUMS", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  " + Utf8(first) + "\n"}};

    std::vector<std::pair<std::wstring, std::string>> files = lists;
    files.push_back({first, kAbc});
    const UnlistableFolder unlistable(root.Child(L"rel-unlistable"), files);
    // Enough names that Wine hands them on in several batches; made on the
    // host, as Wine looks through a folder's names to make each file.
    const std::wstring partWay = root.AddFolder(L"rel-listing-fails-part-way");
    ASSERT_TRUE(RunScriptOnHost(root.Path(), partWay,
                                L"for i in $(seq 0 399); do printf abc > release-file-$i-with-a-name-long-enough-to-fill-a-batch.zip; done"));
    for (const auto& [name, bytes] : lists)
        WriteFileBytes(partWay + L"\\" + name, bytes);

    struct Case {
        std::wstring folder;
        std::wstring reason; // the system's, as the framework words it
    };
    const Case cases[] = {{unlistable.Path(), L"对 " + unlistable.Path() + L" 的访问被拒绝。"},
                          {partWay, L"访问 " + partWay + L" 时遇到硬件 I/O 错误。"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(Utf8(c.folder)));
        for (const wchar_t* workers : {L"1", L"4"}) {
            const ToolRun generated = RunFilecrc({L"generate", c.folder, L"--version", L"2.0", L"--threads", workers});
            EXPECT_EQ(generated.exitCode, 5u);
            EXPECT_EQ(generated.out, L"");
            EXPECT_EQ(generated.err, c.reason + L"\r\n");
            EXPECT_EQ(ReadFileBytes(c.folder + L"\\filecrc.txt"), manifest) << "the manifest stays byte for byte";
        }

        const std::wstring refusal = L"无法列出文件夹 " + c.folder +
                                     L" 中的文件，清单中的名称无法与文件夹中的名称核对，没有校验任何文件：" + c.reason;
        for (const std::vector<std::wstring>& verify :
             {std::vector<std::wstring>{c.folder}, {c.folder, L"--type", L"zip"}, {c.folder + L"\\list.sfv"},
              {c.folder + L"\\SHA256SUMS"}, {c.folder + L"\\" + first, L"--digest", L"352441C2"}}) {
            std::vector<std::wstring> command = {L"verify"};
            command.insert(command.end(), verify.begin(), verify.end());
            const ToolRun run = RunFilecrc(command);
            EXPECT_EQ(run.exitCode, 2u) << Utf8(verify.back());
            EXPECT_NE(run.err.find(refusal), std::wstring::npos) << Utf8(run.err);
        }
        const std::wstring out = root.Child(L"out.sha256");
        const ToolRun exported = RunFilecrc({L"export", c.folder, out});
        EXPECT_EQ(exported.exitCode, 2u);
        EXPECT_EQ(exported.err, refusal + L"\r\n");
        EXPECT_FALSE(FileExists(out));
    }

    // Without a manifest, --type takes the folder's files by its listing.
    ASSERT_TRUE(::DeleteFileW((partWay + L"\\filecrc.txt").c_str()));
    const ToolRun typed = RunFilecrc({L"export", partWay, root.Child(L"out.sha256"), L"--type", L"zip"});
    EXPECT_EQ(typed.exitCode, 2u);
    EXPECT_EQ(typed.err, L"无法列出文件夹 " + partWay + L" 中的文件，清单中的名称无法与文件夹中的名称核对，没有校验任何文件：" +
                             cases[1].reason + L"\r\n");
    // Nor does it take a folder for one without a manifest when it cannot
    // look for filecrc.txt there.
    const UnlistableFolder unknown(root.Child(L"new-unlistable"), {{first, kAbc}});
    const ToolRun looked = RunFilecrc({L"export", unknown.Path(), root.Child(L"out.sha256"), L"--type", L"zip"});
    EXPECT_EQ(looked.exitCode, 2u);
    EXPECT_EQ(looked.err, L"无法确定 " + unknown.Path() + L" 中是否有 filecrc.txt，未导出：对 " + unknown.Path() +
                              L"\\filecrc.txt 的访问被拒绝。\r\n");
}

TEST(Filecrc, RefusesAMalformedManifestNamingTheLineAndVerifiesNothing)
{
    TempFolder folder;
    folder.AddFile(L"a.zip", "abc");
    const std::wstring manifest = folder.Child(L"filecrc.txt");
    for (const MalformedManifest& c : MalformedManifests()) {
        WriteFileBytes(manifest, c.bytes);
        const ToolRun run = RunFilecrc({L"verify", folder.Path()});
        EXPECT_EQ(run.exitCode, 2u) << c.label;
        EXPECT_EQ(run.out, L"") << c.label;
        EXPECT_EQ(run.err, L"清单 " + manifest + L" 第 " + std::to_wstring(c.line) + L" 行：" + c.reason + L"\r\n") << c.label;
    }

    ::DeleteFileW(manifest.c_str());
    const ToolRun none = RunFilecrc({L"verify", folder.Path()});
    EXPECT_EQ(none.exitCode, 2u);
    EXPECT_EQ(none.err, L"没有找到 " + manifest + L"。\r\n");
}

// The test suites named OnTheDisplay and OnTheSmallVolume use what other
// test programs use too; make test runs them apart (tests/CMakeLists.txt).
TEST(OnTheDisplay, FilecrcVerifiesAManifestTheDialogWrote)
{
    TempFolder folder;
    folder.AddFile(L"setup.exe", "123456789");
    folder.AddFile(L"x;y.dll", "abc");
    folder.AddFile(L"\U00020000.dll", "");
    {
        ProgramDriver program(g_quillfenPath);
        program.Click(IDC_TYPE_DLLEXE);
        program.SetText(IDC_FOLDER, folder.Path());
        program.SetText(IDC_VERSION, L"4.0 发布");
        program.Click(IDOK);
        const MessageBoxSeen done = program.WaitForMessageBox();
        ASSERT_EQ(done.text, L"生成成功！");
        program.Dismiss(done);
    }
    const ParsedManifest manifest = ManifestIn(folder.Path());
    ASSERT_EQ(manifest.entries.size(), 3u);
    const ToolRun run = RunFilecrc({L"verify", folder.Path(), L"--type", L"modules"});
    EXPECT_EQ(run.exitCode, 0u);
    std::wstring expected = AllMatchingReport(manifest);
    expected.insert(expected.rfind(L"\r\n", expected.size() - 3), L"，新增 0 个");
    EXPECT_EQ(run.out, expected);
}

TEST(Filecrc, ExplainsItselfAndRefusesCommandLinesItCannotUnderstand)
{
    for (const wchar_t* help : {L"--help", L"/?"}) {
        const ToolRun run = RunFilecrc({help});
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_NE(run.out.find(L"filecrc generate 文件夹 --version 版本号 [--type zip|modules]"), std::wstring::npos);
        EXPECT_NE(run.out.find(L"filecrc verify 文件夹 [--type zip|modules]"), std::wstring::npos);
        EXPECT_NE(run.out.find(L"filecrc diff 旧清单 新清单 [--json] [--quiet]"), std::wstring::npos);
        EXPECT_NE(run.out.find(L"filecrc verify 文件.sfv"), std::wstring::npos);
        EXPECT_NE(run.out.find(L"filecrc export 清单 输出.sfv"), std::wstring::npos);
        EXPECT_NE(run.out.find(L"重定向到文件或管道时为 UTF-8"), std::wstring::npos);
        for (const wchar_t* option : {L"--json", L"--quiet", L"--progress", L"--no-progress", L"--threads"})
            EXPECT_NE(run.out.find(option), std::wstring::npos) << testing::PrintToString(option);
    }
    EXPECT_EQ(RunFilecrc({}).exitCode, 64u) << "no command is a mistake";

    struct Case {
        std::vector<std::wstring> arguments;
        std::wstring error;
    };
    const Case cases[] = {
        {{L"check", L"C:\\x"}, L"未知的命令：check"},
        {{L"verify"}, L"请指定要校验的文件夹"},
        {{L"verify", L""}, L"请指定要校验的文件夹"},
        {{L"verify", L"C:\\x", L"C:\\y"}, L"多余的参数：C:\\y"},
        {{L"verify", L"C:\\x", L"--version", L"1"}, L"命令 verify 不接受选项 --version"},
        {{L"verify", L"C:\\x", L"--type", L"rar"}, L"--type 只能是 zip 或 modules，不能是“rar”"},
        {{L"generate", L"C:\\x", L"--version"}, L"选项 --version 后面缺少取值"},
        {{L"generate", L"C:\\x", L"--type", L"zip", L"--type", L"zip"}, L"选项 --type 重复出现"},
        {{L"generate", L"C:\\x", L"-v", L"1"}, L"未知的选项：-v"},
        {{L"generate", L"C:\\x", L"--version", L"1", L"--quiet"}, L"命令 generate 不接受选项 --quiet"},
        {{L"verify", L"C:\\x", L"--json", L"--json"}, L"选项 --json 重复出现"},
        {{L"verify", L"C:\\x", L"--progress", L"--no-progress"}, L"--progress 和 --no-progress 不能同时使用"},
        {{L"diff"}, L"请指定要比较的两个清单：先旧版本，后新版本"},
        {{L"diff", L"C:\\x"}, L"请指定要比较的两个清单：先旧版本，后新版本"},
        {{L"diff", L"", L"C:\\y"}, L"请指定要比较的两个清单：先旧版本，后新版本"},
        {{L"diff", L"C:\\x", L"C:\\y", L"C:\\z"}, L"多余的参数：C:\\z"},
        {{L"diff", L"C:\\x", L"C:\\y", L"--type", L"zip"}, L"命令 diff 不接受选项 --type"},
        {{L"diff", L"C:\\x", L"C:\\y", L"--progress"}, L"命令 diff 不接受选项 --progress"},
        {{L"diff", L"C:\\x", L"C:\\y", L"--version", L"1"}, L"命令 diff 不接受选项 --version"},
        {{L"diff", L"C:\\x", L"C:\\y", L"--quiet", L"--quiet"}, L"选项 --quiet 重复出现"},
        {{L"verify", L"C:\\x", L"--threads", L"0"}, L"--threads 须是 1 到 256 之间的整数，不能是“0”"},
        {{L"generate", L"C:\\x", L"--threads", L"257"}, L"--threads 须是 1 到 256 之间的整数，不能是“257”"},
        {{L"generate", L"C:\\x", L"--threads", L"-2"}, L"--threads 须是 1 到 256 之间的整数，不能是“-2”"},
        {{L"verify", L"C:\\x", L"--threads", L"2x"}, L"--threads 须是 1 到 256 之间的整数，不能是“2x”"},
        {{L"verify", L"C:\\x", L"--threads", L""}, L"--threads 须是 1 到 256 之间的整数，不能是“”"},
        {{L"verify", L"C:\\x", L"--threads"}, L"选项 --threads 后面缺少取值"},
        {{L"verify", L"C:\\x", L"--threads", L"2", L"--threads", L"2"}, L"选项 --threads 重复出现"},
        {{L"diff", L"C:\\x", L"C:\\y", L"--threads", L"2"}, L"命令 diff 不接受选项 --threads"},
        {{L"export", L"C:\\x"}, L"请指定要导出的发布或清单，和要写入的 SFV 文件或摘要清单"},
        {{L"export", L"C:\\x", L"C:\\y.sfv", L"C:\\z"}, L"多余的参数：C:\\z"},
        {{L"export", L"C:\\x", L"C:\\y.sfv", L"--json"}, L"命令 export 不接受选项 --json"},
        {{L"export", L"C:\\x", L"C:\\y.sfv", L"--threads", L"2"},
         L"--type、--tag 和 --threads 只用于导出摘要清单（.sha256、SHA256SUMS、.sha512、SHA512SUMS）"},
        {{L"export", L"C:\\x", L"C:\\y.txt"},
         L"无法从输出文件名判断要写哪种清单：C:\\y.txt（可以是 .sfv、.sha256 或 SHA256SUMS、.sha512 或 SHA512SUMS）"},
        {{L"export", L"C:\\x", L"C:\\y.sha256", L"--digest", L"00"}, L"命令 export 不接受选项 --digest"},
        {{L"verify", L"C:\\x", L"--tag"}, L"命令 verify 不接受选项 --tag"},
        {{L"verify", L"C:\\x", L"--digest"}, L"选项 --digest 后面缺少取值"},
        {{L"verify", L"C:\\x", L"--digest", L"00", L"--type", L"zip"}, L"--digest 校验单个文件，不能与 --type 同用"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunFilecrc(c.arguments);
        EXPECT_EQ(run.exitCode, 64u) << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.out, L"");
        EXPECT_EQ(run.err, c.error + L"\r\n用 filecrc --help 查看用法。\r\n");
    }
}

} // namespace
