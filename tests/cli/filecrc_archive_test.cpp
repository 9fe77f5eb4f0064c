// filecrc verify RELEASE.zip: a release checked inside its archive, packed
// by the writers release pipelines use in the ways real releases are packed
// (7-Zip's Deflate64 among them), and archives that show their own damage,
// that read differently in different extractors, or that cannot be used at
// all.
#include "filecrc_runner.h"
#include "temp_folder.h"
#include "unsigned_signature_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::wstring>;

// Lines of text that a module's data might hold: they pack well.
std::string PackableBytes(size_t length, const std::string& label)
{
    std::string bytes;
    for (unsigned line = 0; bytes.size() < length; ++line)
        bytes += label + " entry " + std::to_string(line % 977) + ": table " + std::to_string(line * 7 % 31) + "\r\n";
    bytes.resize(length);
    return bytes;
}

// A stamped release folder "Rel-2.0" and the archives that
// tests/cli/release_zips.py packs of it, made once for all the tests here.
class ReleaseArchives : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_root = std::make_unique<TempFolder>();
        const std::wstring release = s_root->AddFolder(L"Rel-2.0");
        WriteFileBytes(release + L"\\app.dll", "123456789");
        WriteFileBytes(release + L"\\核心.dll", "abc");
        WriteFileBytes(release + L"\\empty.dll", "");
        ASSERT_EQ(RunFilecrc({L"generate", release, L"--version", L"2.0", L"--type", L"modules"}).exitCode, 0u);
        // The same release in files that pack, for writers that store what would not shrink.
        s_root->AddFolder(L"packable");
        const std::wstring packable = s_root->AddFolder(L"packable\\Rel-2.0");
        WriteFileBytes(packable + L"\\app.dll", PackableBytes(300000, "app"));
        WriteFileBytes(packable + L"\\核心.dll", PackableBytes(70000, "核心"));
        WriteFileBytes(packable + L"\\empty.dll", "");
        ASSERT_EQ(RunFilecrc({L"generate", packable, L"--version", L"2.0", L"--type", L"modules"}).exitCode, 0u);
        const std::wstring archives = s_root->AddFolder(L"archives");
        const std::wstring script = WindowsPathOf(QUILLFEN_SOURCE_DIR "/tests/cli/release_zips.py");
        ASSERT_TRUE(RunHostCommand(L"/usr/bin/python3 \"" + HostPath(script) + L"\" \"" + HostPath(release) + L"\" \"" +
                                       HostPath(archives) + L"\" \"" + HostPath(packable) + L"\"",
                                   [&] { return FileExists(archives + L"\\done"); }))
            << "the archives were not made (python3 and 7z are needed)";
    }
    static void TearDownTestSuite() { s_root.reset(); }

    static std::wstring Archive(const std::wstring& name) { return s_root->Path() + L"\\archives\\" + name; }

    static std::unique_ptr<TempFolder> s_root;
};

std::unique_ptr<TempFolder> ReleaseArchives::s_root;

const std::wstring kAllMatch = L"一致 3 个，已更改 0 个，缺失 0 个，无法读取 0 个，新增 0 个";

TEST_F(ReleaseArchives, VerifiesInPlaceWhatEachWriterPacked)
{
    struct Case {
        const wchar_t* archive;
        std::vector<std::wstring> options;
        DWORD exitCode;
        Lines out; // after the version line
    };
    const std::wstring app = L"\\Rel-2.0\\app.dll";
    const Case cases[] = {
        {L"7z-utf8-top-folder.zip", {}, 0, {L"[一致] app.dll", L"[一致] empty.dll", L"[一致] 核心.dll", kAllMatch, L"校验通过！"}},
        {L"7z-stored-root.zip", {}, 0, {L"[一致] app.dll", L"[一致] empty.dll", L"[一致] 核心.dll", kAllMatch, L"校验通过！"}},
        {L"7z-deflate64.zip", {}, 0, {L"[一致] app.dll", L"[一致] empty.dll", L"[一致] 核心.dll", kAllMatch, L"校验通过！"}},
        {L"py-zip64.zip", {}, 0, {L"[一致] app.dll", L"[一致] empty.dll", L"[一致] 核心.dll", kAllMatch, L"校验通过！"}},
        {L"py-descriptors.zip", {}, 0, {L"[一致] app.dll", L"[一致] empty.dll", L"[一致] 核心.dll", kAllMatch, L"校验通过！"}},
        {L"py-oem-names.zip", {}, 0, {L"[一致] app.dll", L"[一致] empty.dll", L"[一致] 核心.dll", kAllMatch, L"校验通过！"}},
        {L"duplicate-listed.zip", {L"--quiet"}, 1,
         {L"[无法读取] app.dll：" + Archive(L"duplicate-listed.zip") + app +
              L" 在压缩包中出现了不止一次，各解压程序保留的副本不同，无法校验",
          L"一致 2 个，已更改 0 个，缺失 0 个，无法读取 1 个，新增 0 个", L"校验未通过！"}},
        {L"duplicate-unlisted.zip", {L"--quiet"}, 1,
         {L"[新增] extra.dll", L"一致 3 个，已更改 0 个，缺失 0 个，无法读取 0 个，新增 1 个", L"校验未通过！"}},
        {L"changed-missing-new.zip", {L"--quiet"}, 1,
         {L"[已更改] app.dll（清单中为 3421780262，现在为 2988999042）", L"[缺失] empty.dll", L"[新增] extra.dll",
          L"一致 1 个，已更改 1 个，缺失 1 个，无法读取 0 个，新增 1 个", L"校验未通过！"}},
        {L"damaged.zip", {L"--quiet"}, 1,
         {L"[无法读取] app.dll：压缩包已损坏：" + Archive(L"damaged.zip") + app + L" 解压后的 CRC-32 与压缩包记录的不符",
          L"一致 2 个，已更改 0 个，缺失 0 个，无法读取 1 个，新增 0 个", L"校验未通过！"}},
        {L"one-encrypted.zip", {L"--quiet"}, 1,
         {L"[无法读取] app.dll：" + Archive(L"one-encrypted.zip") + app + L" 在压缩包中已加密，无法校验",
          L"一致 2 个，已更改 0 个，缺失 0 个，无法读取 1 个，新增 0 个", L"校验未通过！"}},
        {L"bzip2.zip", {L"--quiet"}, 1,
         {L"[无法读取] app.dll：" + Archive(L"bzip2.zip") + app + L" 在压缩包中使用压缩方法 12，只能校验存储（0）、Deflate（8）和 Deflate64（9）",
          L"一致 2 个，已更改 0 个，缺失 0 个，无法读取 1 个，新增 0 个", L"校验未通过！"}},
    };
    for (const Case& c : cases) {
        // Members checked one at a time, fewer workers than members, and more.
        for (const wchar_t* workers : {L"1", L"2", L"5"}) {
            std::vector<std::wstring> arguments = {L"verify", Archive(c.archive), L"--type", L"modules", L"--threads", workers};
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
            const ToolRun run = RunFilecrc(arguments);
            const std::string which = testing::PrintToString(c.archive) + " " + testing::PrintToString(workers);
            EXPECT_EQ(run.exitCode, c.exitCode) << which;
            Lines expected = {L"清单版本：2.0"};
            expected.insert(expected.end(), c.out.begin(), c.out.end());
            EXPECT_EQ(run.out, JoinedLines(expected)) << which;
            EXPECT_EQ(run.err, L"") << which;
        }
    }
}

TEST_F(ReleaseArchives, VerifiesWhatEveryWriterOfReleasePipelinesPacksEveryFileMatching)
{
    // A Chinese name in each: Info-ZIP's zip stores it as UTF-8 unmarked,
    // in a Unicode Path block or not, depending on the locale.
    const wchar_t* writers[] = {L"zip-file.zip", L"zip-file-c-locale.zip", L"zip-pipe.zip", L"bsdtar-file.zip",
                                L"bsdtar-pipe.zip", L"jar.zip", L"py-descriptors.zip", L"7z-utf8-top-folder.zip",
                                L"honest-raw.zip"};
    for (const wchar_t* writer : writers) {
        const ToolRun run = RunFilecrc({L"verify", Archive(writer), L"--type", L"modules"});
        EXPECT_EQ(run.exitCode, 0u) << testing::PrintToString(writer) << testing::PrintToString(run.err);
        EXPECT_EQ(run.out, JoinedLines({L"清单版本：2.0", L"[一致] app.dll", L"[一致] empty.dll", L"[一致] 核心.dll", kAllMatch,
                                        L"校验通过！"}))
            << testing::PrintToString(writer);
    }
}

TEST_F(ReleaseArchives, RefusesAnArchiveThatReadsDifferentlyInDifferentExtractorsNamingTheMember)
{
    const std::wstring differ = L"，各解压程序解出的内容会不一致";
    struct Case {
        const wchar_t* archive;
        std::wstring reason;
    };
    const Case cases[] = {
        {L"local-crc.zip", L"成员 Rel-2.0/app.dll 的本地文件头中的 CRC-32 与中央目录不同" + differ},
        {L"name-nul.zip", L"成员 Rel-2.0/a\\u0000.dll 的名称中含有控制字符" + differ},
        {L"bytes-in-front.zip",
         L"压缩包前面拼接了其他数据，而其中记录的位置未随之调整（如 copy /b 拼接所得），各成员的位置无从确定"},
        {L"record-between.zip",
         L"位置 56 起的数据不属于任何成员，中央目录中也没有记录，逐个读取本地文件头的解压程序会把它当作成员解出"},
        {L"dot-dot.zip", L"成员 x/../Rel-2.0/app.dll 的名称按某种解压程序的读法为 x/../Rel-2.0/app.dll，"
                         L"含有“..”、盘符、开头的路径分隔符或冒号，解压时会写到目标文件夹之外或别处"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunFilecrc({L"verify", Archive(c.archive)});
        EXPECT_EQ(run.exitCode, 2u) << testing::PrintToString(c.archive);
        EXPECT_EQ(run.out, L"") << testing::PrintToString(c.archive);
        EXPECT_EQ(run.err, L"压缩包 " + Archive(c.archive) + L"：" + c.reason + L"\r\n");

        const ToolRun json = RunFilecrc({L"verify", Archive(c.archive), L"--json"});
        EXPECT_EQ(json.exitCode, 2u) << testing::PrintToString(c.archive);
        EXPECT_EQ(nlohmann::json::parse(json.outBytes),
                  nlohmann::json({{"error", {{"path", Utf8(Archive(c.archive))}, {"line", nullptr}, {"text", Utf8(c.reason)}}},
                                  {"signature", nullptr}}))
            << "refused before its signature was looked for";
    }
}

TEST_F(ReleaseArchives, RefusesAnArchiveWhoseDeflateStreamEndsBeforeItsPackedDataWhenCheckingIt)
{
    // Found only by inflating the member, which the manifest lists first:
    // the lines before it stand (here none), no line after it is told, and
    // the verdict is the refusal.
    const std::wstring reason = L"成员 Rel-2.0/app.dll 的压缩数据在记录的压缩后大小之前就已结束（位置 56 起的数据不属于任何记录），"
                                L"逐个读取本地文件头的解压程序会把其余的字节当作下一个成员";
    const std::wstring zip = Archive(L"stream-ends-early.zip");
    for (const wchar_t* workers : {L"1", L"3"}) {
        const ToolRun run = RunFilecrc({L"verify", zip, L"--threads", workers});
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_EQ(run.err, L"压缩包 " + zip + L"：" + reason + L"\r\n");
        EXPECT_EQ(run.out, L"清单版本：2.0\r\n") << "no line of the files listed after it, no summary";
    }
    const ToolRun json = RunFilecrc({L"verify", zip, L"--json"});
    EXPECT_EQ(json.exitCode, 2u);
    EXPECT_EQ(nlohmann::json::parse(json.outBytes),
              nlohmann::json({{"error", {{"path", Utf8(zip)}, {"line", nullptr}, {"text", Utf8(reason)}}},
                              {"signature", UnsignedSignatureJson()}}))
        << "refused while its files were checked, after its signature was looked for";
}

TEST_F(ReleaseArchives, CallsAListedFileUnreadableWhenAnotherMemberLandsOnItUnderSomeReadersReading)
{
    const std::wstring app = L"\\Rel-2.0\\app.dll";
    const std::wstring twice = L" 在压缩包中出现了不止一次，各解压程序保留的副本不同，无法校验";
    const Lines oneUnreadable = {L"一致 2 个，已更改 0 个，缺失 0 个，无法读取 1 个", L"校验未通过！"};
    struct Case {
        const wchar_t* archive;
        std::wstring line;
    };
    const Case cases[] = {
        {L"dot-slash.zip", L"[无法读取] app.dll：" + Archive(L"dot-slash.zip") + app + twice},
        {L"trailing-dot.zip", L"[无法读取] app.dll：" + Archive(L"trailing-dot.zip") + app + twice},
        // Unmarked UTF-8 from DOS: ours in code page 936, most readers' the listed name.
        {L"dos-utf8-name.zip", L"[无法读取] 核心.dll：" + Archive(L"dos-utf8-name.zip") +
                                   L"\\Rel-2.0\\核心.dll 在压缩包中不止一个成员按某种解压程序的读法都会解压到这个名称，各解压程序写出的文件不同，无法校验"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunFilecrc({L"verify", Archive(c.archive), L"--quiet"});
        EXPECT_EQ(run.exitCode, 1u) << testing::PrintToString(c.archive);
        Lines expected = {L"清单版本：2.0", c.line};
        expected.insert(expected.end(), oneUnreadable.begin(), oneUnreadable.end());
        EXPECT_EQ(run.out, JoinedLines(expected)) << testing::PrintToString(c.archive);
    }
}

TEST_F(ReleaseArchives, RefusesAnArchiveItCannotUseWithExitTwo)
{
    const auto archive = [](const wchar_t* name) { return Archive(name); };
    const std::wstring noManifest = L" 中没有 filecrc.txt：它应在压缩包的根目录或唯一的顶层文件夹中";
    struct Case {
        const wchar_t* archive;
        std::wstring err;
    };
    const Case cases[] = {
        {L"no-manifest.zip", L"压缩包 " + archive(L"no-manifest.zip") + noManifest},
        {L"deep-manifest.zip", L"压缩包 " + archive(L"deep-manifest.zip") + noManifest},
        {L"two-manifests.zip", L"压缩包 " + archive(L"two-manifests.zip") + L" 中有不止一个 filecrc.txt：" +
                                   archive(L"two-manifests.zip") + L"\\Rel-2.0\\filecrc.txt 和 " +
                                   archive(L"two-manifests.zip") + L"\\filecrc.txt"},
        {L"encrypted.zip", archive(L"encrypted.zip") + L"\\Rel-2.0\\filecrc.txt 在压缩包中已加密，无法校验"},
        {L"cut-short.zip", L"压缩包 " + archive(L"cut-short.zip") + L"：压缩包不完整，可能在下载或写入时被截断"},
        {L"not-a-zip.zip", L"压缩包 " + archive(L"not-a-zip.zip") + L"：不是 ZIP 文件：找不到中央目录结尾记录"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunFilecrc({L"verify", Archive(c.archive)});
        EXPECT_EQ(run.exitCode, 2u) << testing::PrintToString(c.archive);
        EXPECT_EQ(run.out, L"") << testing::PrintToString(c.archive);
        EXPECT_EQ(run.err, c.err + L"\r\n");
    }
}

TEST_F(ReleaseArchives, ReportsAsJsonAsForAFolder)
{
    using nlohmann::json;
    const std::wstring zip = Archive(L"changed-missing-new.zip");
    const ToolRun run = RunFilecrc({L"verify", zip, L"--type", L"modules", L"--json"});
    EXPECT_EQ(run.exitCode, 1u);
    const auto file = [](const char* name, const char* status, json expected, json actual) {
        return json{{"name", name}, {"status", status}, {"expected", expected}, {"actual", actual}, {"reason", nullptr}};
    };
    const json expected = {
        {"manifest", {{"path", Utf8(zip + L"\\Rel-2.0\\filecrc.txt")}, {"version", "2.0"}, {"folder", Utf8(s_root->Path() + L"\\Rel-2.0")}}},
        {"files",
         {file("app.dll", "changed", 3421780262u, 2988999042u), file("empty.dll", "missing", 0, nullptr),
          file(Utf8(L"核心.dll").c_str(), "matching", 891568578u, 891568578u), file("extra.dll", "new", nullptr, nullptr)}},
        {"summary", {{"matching", 1}, {"changed", 1}, {"missing", 1}, {"unreadable", 0}, {"new", 1}}},
        {"verified", false},
        {"signature", UnsignedSignatureJson()}};
    EXPECT_EQ(json::parse(run.outBytes), expected);

    const ToolRun refused = RunFilecrc({L"verify", Archive(L"cut-short.zip"), L"--json"});
    EXPECT_EQ(refused.exitCode, 2u);
    EXPECT_EQ(json::parse(refused.outBytes),
              json({{"error", {{"path", Utf8(Archive(L"cut-short.zip"))}, {"line", nullptr}, {"text", Utf8(L"压缩包不完整，可能在下载或写入时被截断")}}},
                    {"signature", nullptr}}));
}

// filecrc diff takes a release ZIP for either side: its manifest is read
// where verify finds it, and its path is told as verify tells it.
TEST_F(ReleaseArchives, DiffReadsTheManifestInsideAReleaseZip)
{
    using nlohmann::json;
    const std::wstring older = s_root->Path() + L"\\filecrc-1.9.txt";
    WriteFileBytes(older, ManifestBytes({L"Version:1.9", L"APP.DLL;2988999042", L"old.dll;5", L"核心.dll;891568578",
                                         L"Folder:D:\\release\\1.9"}));
    const std::wstring zip = Archive(L"7z-utf8-top-folder.zip");
    const ToolRun run = RunFilecrc({L"diff", older, zip});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.out, JoinedLines({L"清单版本：1.9 → 2.0", L"[已更改] app.dll（旧清单中为 2988999042，新清单中为 3421780262）",
                                    L"[新增] empty.dll", L"[相同] 核心.dll", L"[删除] old.dll",
                                    L"相同 1 个，已更改 1 个，新增 1 个，删除 1 个"}));
    EXPECT_EQ(run.err, L"");

    const std::wstring root = Archive(L"7z-stored-root.zip");
    const ToolRun same = RunFilecrc({L"diff", zip, root, L"--json"});
    EXPECT_EQ(same.exitCode, 0u);
    const json report = json::parse(same.outBytes);
    EXPECT_EQ(report["old"], json({{"path", Utf8(zip + L"\\Rel-2.0\\filecrc.txt")}, {"version", "2.0"}}));
    EXPECT_EQ(report["new"], json({{"path", Utf8(root + L"\\filecrc.txt")}, {"version", "2.0"}}));
    EXPECT_EQ(report["summary"], json({{"same", 3}, {"changed", 0}, {"added", 0}, {"removed", 0}}));

    // An archive that cannot be used is refused as verify refuses it.
    for (const wchar_t* name : {L"cut-short.zip", L"two-manifests.zip", L"encrypted.zip"}) {
        const ToolRun diffed = RunFilecrc({L"diff", zip, Archive(name)});
        const ToolRun verified = RunFilecrc({L"verify", Archive(name)});
        EXPECT_EQ(diffed.exitCode, 2u) << testing::PrintToString(name);
        EXPECT_EQ(diffed.out, L"") << testing::PrintToString(name);
        EXPECT_EQ(diffed.err, verified.err) << testing::PrintToString(name);
        EXPECT_NE(diffed.err, L"") << testing::PrintToString(name);
    }
}

} // namespace
