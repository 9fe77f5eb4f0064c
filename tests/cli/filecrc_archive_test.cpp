// filecrc verify RELEASE.zip: a release checked inside its archive, packed
// by Python's zipfile and by 7-Zip (deflate, stored, Deflate64) in the ways
// real releases are packed, and archives that show their own damage or
// cannot be used at all.
#include "filecrc_runner.h"
#include "temp_folder.h"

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
        std::vector<std::wstring> arguments = {L"verify", Archive(c.archive), L"--type", L"modules"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun run = RunFilecrc(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << testing::PrintToString(c.archive);
        Lines expected = {L"清单版本：2.0"};
        expected.insert(expected.end(), c.out.begin(), c.out.end());
        EXPECT_EQ(run.out, JoinedLines(expected)) << testing::PrintToString(c.archive);
        EXPECT_EQ(run.err, L"") << testing::PrintToString(c.archive);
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
        {"verified", false}};
    EXPECT_EQ(json::parse(run.outBytes), expected);

    const ToolRun refused = RunFilecrc({L"verify", Archive(L"cut-short.zip"), L"--json"});
    EXPECT_EQ(refused.exitCode, 2u);
    EXPECT_EQ(json::parse(refused.outBytes),
              json({{"error", {{"path", Utf8(Archive(L"cut-short.zip"))}, {"line", nullptr}, {"text", Utf8(L"压缩包不完整，可能在下载或写入时被截断")}}}}));
}

} // namespace
