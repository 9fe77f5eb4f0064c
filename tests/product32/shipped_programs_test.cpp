// The shipped 32-bit Quillfen.exe and filecrc.exe, run for real. Where 32-bit
// Wine runs emulated, every launch takes seconds and all 32-bit work is many
// times slower: the tests keep to a few launches, start those that are
// independent at the same time, check much in each, and wait generously.
#include "filecrc_runner.h"
#include "program_driver.h"
#include "res/resource.h"
#include "shipped_programs.h"
#include "temp_folder.h"

#include "manifest/generate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <future>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr DWORD kLaunchTimeoutMs = 10 * 60 * 1000;
constexpr DWORD kWindowTimeoutMs = 5 * 60 * 1000;

using Arguments = std::vector<std::wstring>;

// A release folder as the programs meet it: Chinese names, ";", a name
// outside the BMP, empty files, names that only look like the kind, and a
// ZIP just below 2 GiB, which a 32-bit program without a large address
// space cannot hold in one block.
void AddReleaseFiles(const TempFolder& folder)
{
    folder.AddFile(L"发布说明.zip", "123456789");
    folder.AddFile(L"a;b.zip", "abc");
    folder.AddFile(L"\U0001F4E6.zip", "\x01\x02\x03");
    folder.AddFile(L"empty.zip");
    folder.AddFile(L"notes.zip.bak", "old notes");
    folder.AddSparseFile(L"安装包.zip", 2100000000);
    folder.AddFile(L"核心.dll", "module");
    folder.AddFile(L"setup;x86.exe", "installer");
    folder.AddFile(L"\U0001F527.dll", "tool");
    folder.AddFile(L"empty.exe");
    folder.AddFile(L"tool.exe.config", "<config/>");
    folder.AddFile(L"readme.txt", "not listed");
}

std::string ManifestIn(const TempFolder& folder)
{
    return ReadFileBytes(folder.Child(L"filecrc.txt"));
}

// The manifest that the x86_64 test build writes for the folder.
std::string TestBuildManifest(const TempFolder& folder, const std::wstring& version, int fileType)
{
    EXPECT_EQ(GenerateCrcFile(CString(folder.Path().c_str()), CString(version.c_str()), fileType), GenerateOutcome::Succeeded);
    const std::string bytes = ManifestIn(folder);
    ::DeleteFileW(folder.Child(L"filecrc.txt").c_str());
    return bytes;
}

// Runs the shipped filecrc.exe once for each argument list, all at the same time.
std::vector<ToolRun> RunShippedFilecrc(const std::vector<Arguments>& runs)
{
    return RunConsoleToolAtOnce(g_shippedFilecrc, runs, kLaunchTimeoutMs);
}

bool Holds(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

class ShippedPrograms : public testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("QUILLFEN_WINE32") == nullptr)
            GTEST_SKIP() << "32-bit Wine cannot run on this machine (see scripts/setup.sh)";
    }
};

TEST_F(ShippedPrograms, ConsoleToolWritesTheTestBuildsBytesForBothKindsAndVerifiesThem)
{
    TempFolder zips, modules;
    AddReleaseFiles(zips);
    AddReleaseFiles(modules);
    const std::wstring version = L"2.3.0 正式版 %s";
    const std::string expectedZips = TestBuildManifest(zips, version, 0);
    const std::string expectedModules = TestBuildManifest(modules, version, 1);
    ASSERT_NE(expectedZips.find(Utf16Bytes(L"\r\n安装包.zip;3755205672\r\n")), std::string::npos);

    const std::vector<ToolRun> generated = RunShippedFilecrc({
        {L"generate", zips.Path(), L"--version", version},
        {L"generate", modules.Path(), L"--version", version, L"--type", L"modules"},
    });
    for (const ToolRun& run : generated) {
        EXPECT_EQ(run.exitCode, 0u) << testing::PrintToString(run.err);
        EXPECT_EQ(run.out, L"生成成功！\r\n");
    }
    EXPECT_EQ(ManifestIn(zips), expectedZips);
    EXPECT_EQ(ManifestIn(modules), expectedModules);

    // The ZIP folder's verification (the big file read again) goes on beside
    // the module folder's runs, which wait on one another.
    std::future<ToolRun> zipsVerified = std::async(std::launch::async, [&zips] {
        return RunConsoleTool(g_shippedFilecrc, {L"verify", zips.Path()}, kLaunchTimeoutMs);
    });

    // With a module changed, verify names it, and SHA-256 through the 32-bit
    // build's hasher gives it no digest; once it is as stamped again, the list
    // is written and reads back.
    WriteFileBytes(modules.Child(L"核心.dll"), "modulE");
    const std::wstring sums = modules.Child(L"SHA256SUMS");
    const std::vector<ToolRun> changed = RunShippedFilecrc({{L"verify", modules.Path()}, {L"export", modules.Path(), sums}});
    const ToolRun& verified = changed[0];
    EXPECT_EQ(verified.exitCode, 1u) << testing::PrintToString(verified.out + verified.err);
    EXPECT_TRUE(Holds(verified.out, L"[已更改] 核心.dll（")) << testing::PrintToString(verified.out);
    EXPECT_TRUE(Holds(verified.out, L"一致 4 个，已更改 1 个，缺失 0 个，无法读取 0 个\r\n校验未通过！\r\n"));
    const ToolRun& refused = changed[1];
    EXPECT_EQ(refused.exitCode, 1u) << testing::PrintToString(refused.err);
    EXPECT_TRUE(Holds(refused.err, L"[已更改] 核心.dll（")) << testing::PrintToString(refused.err);
    EXPECT_FALSE(FileExists(sums));
    WriteFileBytes(modules.Child(L"核心.dll"), "module");
    const ToolRun exported = RunShippedFilecrc({{L"export", modules.Path(), sums}})[0];
    EXPECT_EQ(exported.exitCode, 0u) << testing::PrintToString(exported.err);
    EXPECT_NE(ReadFileBytes(sums).find("120970d812836f19888625587a4606a5ad23cef31c8684e601771552548fc6b9  " +
                                       Utf8(L"核心.dll") + "\n"),
              std::string::npos)
        << ReadFileBytes(sums);
    const ToolRun listed = RunShippedFilecrc({{L"verify", sums}})[0];
    EXPECT_EQ(listed.exitCode, 0u) << testing::PrintToString(listed.out + listed.err);

    const ToolRun zipsRun = zipsVerified.get();
    EXPECT_EQ(zipsRun.exitCode, 0u) << testing::PrintToString(zipsRun.out + zipsRun.err);
    EXPECT_TRUE(Holds(zipsRun.out, L"[一致] 安装包.zip\r\n")) << testing::PrintToString(zipsRun.out);
    EXPECT_TRUE(Holds(zipsRun.out, L"一致 6 个，已更改 0 个，缺失 0 个，无法读取 0 个\r\n校验通过！\r\n"));
}

// The 32-bit build's CRC-32 paths (built with the shipped toolchain and
// flags) against zlib: the folding ones where the processor, as 32-bit Wine
// sees it, offers PCLMULQDQ (qemu-i386 7.2 offers and emulates it too) or
// VPCLMULQDQ on 512-bit registers, and the choice falls back where it does not.
TEST_F(ShippedPrograms, The32BitBuildsCrcPathsGiveZlibsValues)
{
    const ToolRun run = RunConsoleTool(QUILLFEN_CRC32_CHECK_EXE, {}, kLaunchTimeoutMs);
    std::printf("%ls", run.out.c_str());
    EXPECT_EQ(run.exitCode, 0u) << testing::PrintToString(run.out + run.err);
    EXPECT_TRUE(Holds(run.out, L"\nzlib ok\r\n")) << testing::PrintToString(run.out);
    const bool folding = Holds(run.out, L"\npclmul ok\r\n");
    EXPECT_TRUE(folding || Holds(run.out, L"\npclmul not available\r\n")) << testing::PrintToString(run.out);
    const bool wide = Holds(run.out, L"\nvpclmul ok\r\n");
    EXPECT_TRUE(wide || Holds(run.out, L"\nvpclmul not available\r\n")) << testing::PrintToString(run.out);
    const wchar_t* fastest = wide ? L"fastest vpclmul\r\n" : folding ? L"fastest pclmul\r\n" : L"fastest zlib\r\n";
    EXPECT_TRUE(Holds(run.out, fastest)) << testing::PrintToString(run.out);
}

// The shipped console tool's signature checks, one run for each kind of key
// (ECDSA P-256 and P-384 among them, through the 32-bit build's libgcrypt),
// all at the same time: each signed list passes naming its key, and an
// ECDSA-signed list changed after signing is refused before any file.
TEST_F(ShippedPrograms, ConsoleToolVerifiesListsSignedWithEveryKindOfKey)
{
    struct Kind {
        const wchar_t* name;
        const wchar_t* makeKey; // makes ../keys/NAME.pub and the key that signs
        const wchar_t* format;
    };
    const Kind kinds[] = {
        {L"ed25519", L"ssh-keygen -q -t ed25519 -N '' -C b@e -f ../keys/ed25519", L"ssh"},
        {L"rsa", L"ssh-keygen -q -t rsa -b 2048 -N '' -C b@e -f ../keys/rsa", L"ssh"},
        {L"p256", L"ssh-keygen -q -t ecdsa -b 256 -N '' -C b@e -f ../keys/p256", L"ssh"},
        {L"p384", L"ssh-keygen -q -t ecdsa -b 384 -N '' -C b@e -f ../keys/p384", L"ssh"},
        {L"cosign", L"openssl ecparam -genkey -name prime256v1 -noout -out ../keys/cosign.key && "
                    L"openssl ec -in ../keys/cosign.key -pubout -out ../keys/cosign.pub 2>/dev/null", L"cosign"},
    };
    TempFolder root;
    const std::wstring keys = root.AddFolder(L"keys");
    std::vector<Arguments> runs;
    for (const Kind& kind : kinds) {
        const std::wstring folder = root.AddFolder(kind.name);
        WriteFileBytes(folder + L"\\app.zip", "123456789");
        const std::wstring key = std::wstring(L"../keys/") + kind.name;
        const std::wstring signature =
            std::wstring(kind.format) == L"cosign"
                ? L"openssl dgst -sha256 -sign " + key + L".key SHA256SUMS | base64 -w0 > SHA256SUMS.sig"
                : L"ssh-keygen -q -Y sign -f " + key + L" -n file SHA256SUMS";
        ASSERT_TRUE(RunScriptOnHost(root.Path(), folder,
                                    L"sha256sum app.zip > SHA256SUMS && " + std::wstring(kind.makeKey) + L" && " + signature))
            << "ssh-keygen and openssl are needed";
        runs.push_back({L"verify", folder + L"\\SHA256SUMS", L"--key", keys + L"\\" + kind.name + L".pub"});
    }
    // A P-256 signature over the list before it was changed.
    ASSERT_TRUE(RunScriptOnHost(root.Path(), root.Child(L"p256"),
                                L"mkdir ../changed && cp app.zip SHA256SUMS.sig ../changed/ && "
                                L"(cat SHA256SUMS; echo '# changed') > ../changed/SHA256SUMS"));
    runs.push_back({L"verify", root.Child(L"changed\\SHA256SUMS"), L"--key", keys + L"\\p256.pub"});

    const std::vector<ToolRun> verified = RunShippedFilecrc(runs);
    for (size_t i = 0; i < std::size(kinds); ++i) {
        SCOPED_TRACE(kinds[i].name);
        const ToolRun& run = verified[i];
        std::printf("%ls: %lld ms\n", kinds[i].name,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(run.took).count()));
        EXPECT_EQ(run.exitCode, 0u) << testing::PrintToString(run.out + run.err);
        EXPECT_EQ(run.out.rfind(L"签名有效：" + std::wstring(kinds[i].format) + L" 签名，", 0), 0u) << testing::PrintToString(run.out);
        EXPECT_TRUE(Holds(run.out, L"\r\n[一致] app.zip\r\n")) << testing::PrintToString(run.out);
        EXPECT_TRUE(Holds(run.out, L"\r\n校验通过（签名有效）！\r\n")) << testing::PrintToString(run.out);
    }
    const ToolRun& changed = verified.back();
    EXPECT_EQ(changed.exitCode, 2u);
    EXPECT_EQ(changed.out, L"");
    EXPECT_TRUE(Holds(changed.err, L"签名与清单的内容不符")) << testing::PrintToString(changed.err);
}

TEST_F(ShippedPrograms, DialogStartsGeneratesTheConsoleToolsBytesShowsItsAboutBoxAndCloses)
{
    TempFolder folder;
    AddReleaseFiles(folder);
    const std::wstring version = L"2.3.0 正式版";
    // Both programs are slow to start where 32-bit Wine runs emulated: the
    // console tool writes its manifest while the dialog comes up.
    std::future<ToolRun> console = std::async(std::launch::async, [&] {
        return RunConsoleTool(g_shippedFilecrc, {L"generate", folder.Path(), L"--version", version}, kLaunchTimeoutMs);
    });
    ProgramDriver program(g_shippedQuillfen, kWindowTimeoutMs);
    ASSERT_EQ(console.get().exitCode, 0u);
    const std::string consoleBytes = ManifestIn(folder);
    ASSERT_TRUE(::DeleteFileW(folder.Child(L"filecrc.txt").c_str()));

    EXPECT_EQ(ProgramDriver::WindowText(program.Dialog()), L"Quillfen");
    EXPECT_EQ(program.Text(IDC_FOLDER), L"https://svn.example.com/repos/release/trunk");
    EXPECT_EQ(program.Text(IDC_VERSION), L"");
    EXPECT_TRUE(program.IsChecked(IDC_TYPE_ZIP));
    EXPECT_FALSE(program.IsChecked(IDC_TYPE_DLLEXE));
    EXPECT_EQ(program.Focus(), program.Control(IDOK));
    EXPECT_EQ(program.Text(IDOK), L"生成CRC文件");

    program.SetText(IDC_VERSION, version);
    program.SetText(IDC_FOLDER, folder.Path());
    ProgramDriver::Screenshot(L"main-dialog-32");
    program.Click(IDOK);
    const MessageBoxSeen done = program.WaitForMessageBox(kWindowTimeoutMs);
    ASSERT_NE(done.hwnd, nullptr) << "no result box";
    EXPECT_EQ(done.text, L"生成成功！");
    EXPECT_EQ(done.caption, L"Quillfen");
    EXPECT_EQ(done.owner, program.Dialog());
    program.Dismiss(done);
    EXPECT_EQ(ManifestIn(folder), consoleBytes);

    program.PostToDialog(WM_SYSCOMMAND, ID_SYS_ABOUT, 0);
    const HWND about = program.WaitForOtherDialog(kWindowTimeoutMs);
    ASSERT_NE(about, nullptr) << "the system menu's About command opens no box";
    EXPECT_EQ(ProgramDriver::WindowText(about), L"关于 Quillfen");
    EXPECT_EQ(::GetWindow(about, GW_OWNER), program.Dialog());
    ProgramDriver::Screenshot(L"about-box-32");
    ::PostMessageW(::GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(ProgramDriver::WaitUntilClosed(about, kWindowTimeoutMs));

    program.Click(IDCANCEL);
    EXPECT_TRUE(program.WaitForExit(kWindowTimeoutMs));
}

// The shipped verifying window over a release that fails: its summary and
// verdict are the shipped console tool's last lines.
TEST_F(ShippedPrograms, WindowVerifiesAFailingReleaseAsTheConsoleToolDoes)
{
    TempFolder folder;
    WriteFileBytes(folder.Child(L"app.zip"), "installer");
    WriteFileBytes(folder.Child(L"setup.zip"), "setup v1");
    ASSERT_EQ(RunConsoleTool(g_shippedFilecrc, {L"generate", folder.Path(), L"--version", L"2.3.0"}, kLaunchTimeoutMs).exitCode, 0u);
    WriteFileBytes(folder.Child(L"setup.zip"), "setup v2");
    WriteFileBytes(folder.Child(L"extra.zip"), "extra");
    const ToolRun console = RunConsoleTool(g_shippedFilecrc, {L"verify", folder.Path(), L"--type", L"zip"}, kLaunchTimeoutMs);
    ASSERT_EQ(console.exitCode, 1u);

    ProgramDriver program(g_shippedFilecrcw, kWindowTimeoutMs, QuoteArgument(folder.Path()));
    const auto done = [&] { return !program.Text(IDC_VERDICT).empty(); };
    const ULONGLONG until = ::GetTickCount64() + kWindowTimeoutMs;
    while (!done() && ::GetTickCount64() < until)
        ::Sleep(50);
    ASSERT_TRUE(done());
    const std::wstring expected = L"一致 1 个，已更改 1 个，缺失 0 个，无法读取 0 个，新增 1 个";
    EXPECT_TRUE(Holds(console.out, expected + L"\r\n校验未通过！\r\n")) << console.out;
    EXPECT_EQ(program.Text(IDC_SUMMARY), expected);
    EXPECT_EQ(program.Text(IDC_VERDICT), L"校验未通过！");
    ProgramDriver::Screenshot(L"filecrcw-failing-release-32");
    program.Click(IDCANCEL);
    EXPECT_TRUE(program.WaitForExit(kWindowTimeoutMs));
}

} // namespace
