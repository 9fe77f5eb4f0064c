// Digest lists beside CRC-32: filecrc export writing SHA256SUMS and its kin
// byte for byte as sha256sum writes them, from a stamped folder or release
// ZIP (a file whose CRC-32 no longer matches gets no digest) or, with
// --type, from a folder without a manifest; filecrc verify reading what
// sha256sum, shasum, RHash and PowerShell write, every verdict held against
// what sha256sum -c, shasum -c and rhash -c say of the same list; one file
// against a digest pasted from a web page; two digest lists compared.
#include "filecrc_runner.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

const std::string kAppSha256 = "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225"; // "123456789"
const std::string kCoreSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"; // "abc"

// A release folder: app.zip, 核心.zip and "a b.zip"; stamped on request.
class FilecrcDigests : public testing::Test {
protected:
    void SetUp() override
    {
        m_release = m_root.AddFolder(L"rel");
        WriteFileBytes(m_release + L"\\app.zip", "123456789");
        WriteFileBytes(m_release + L"\\核心.zip", "abc");
        WriteFileBytes(m_release + L"\\a b.zip", std::string(3 * 1048576 + 7, 'q'));
    }

    void Stamp() { ASSERT_EQ(RunFilecrc({L"generate", m_release, L"--version", L"2.0"}).exitCode, 0u); }

    std::wstring Path(const std::wstring& name) const { return m_release + L"\\" + name; }

    // Runs `script` (UTF-8 shell commands) on the host in the release
    // folder; false when it did not finish.
    bool RunOnHost(const std::wstring& script) { return RunScriptOnHost(m_root.Path(), m_release, script); }

    // What `command LIST` (sha256sum -c, shasum -c, rhash -c ...) says of
    // each listed file, by name: "matching", "changed" or "missing", as
    // filecrc's JSON report names them, and its exit code.
    std::map<std::string, std::string> HostVerdicts(const std::wstring& command, const std::wstring& list, int& exitCode)
    {
        const std::wstring out = L"host-check.out";
        ::DeleteFileW(Path(out).c_str());
        // In the tests' Chinese locale the tools translate "OK" and "FAILED".
        EXPECT_TRUE(RunOnHost(L"LC_ALL=C.UTF-8 " + command + L" '" + list + L"' > " + out +
                              L" 2>/dev/null; echo $? > host-check.rc"));
        exitCode = std::atoi(ReadFileBytes(Path(L"host-check.rc")).c_str());
        std::map<std::string, std::string> verdicts;
        std::istringstream lines(ReadFileBytes(Path(out)));
        for (std::string line; std::getline(lines, line);) {
            // rhash's frame and its last word on the whole list.
            if (line.rfind("--", 0) == 0 || line.rfind("Everything OK", 0) == 0 || line.rfind("Errors Occurred", 0) == 0)
                continue;
            // sha256sum and shasum: "name: OK", "name: FAILED", "name: FAILED open or read";
            // rhash: the name, blanks to a column, then "OK", "ERR" or "No such file or directory".
            const auto ends = [&](const std::string& tail) {
                return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
            };
            const auto nameBefore = [&](size_t end) {
                std::string name = line.substr(0, end);
                while (!name.empty() && (name.back() == ' ' || name.back() == ':'))
                    name.pop_back();
                return name;
            };
            if (ends(": FAILED open or read"))
                verdicts[nameBefore(line.size() - 21)] = "missing";
            else if (ends(": FAILED"))
                verdicts[nameBefore(line.size() - 8)] = "changed";
            else if (ends(": OK"))
                verdicts[nameBefore(line.size() - 4)] = "matching";
            else if (ends(" OK ") || ends(" OK"))
                verdicts[nameBefore(line.rfind(" OK"))] = "matching";
            else if (ends(" ERR ") || ends(" ERR"))
                verdicts[nameBefore(line.rfind(" ERR"))] = "changed";
            else if (ends("No such file or directory"))
                verdicts[nameBefore(line.rfind("No such file"))] = "missing";
        }
        return verdicts;
    }

    // filecrc verify LIST --json: each listed file's status by name ("/"
    // between folders, as the host tools print them), and the exit code.
    std::map<std::string, std::string> FilecrcVerdicts(const std::wstring& list, DWORD& exitCode, json* report = nullptr)
    {
        const ToolRun run = RunFilecrc({L"verify", Path(list), L"--json"});
        exitCode = run.exitCode;
        const json document = json::parse(run.outBytes);
        std::map<std::string, std::string> verdicts;
        for (const json& file : document.at("files")) {
            std::string name = file.at("name").get<std::string>();
            for (char& c : name)
                if (c == '\\')
                    c = '/';
            verdicts[name] = file.at("status").get<std::string>();
        }
        if (report)
            *report = document;
        return verdicts;
    }

    TempFolder m_root;
    std::wstring m_release;
};

TEST_F(FilecrcDigests, ExportWritesWhatSha256sumWritesAndEveryToolAcceptsIt)
{
    Stamp();
    // The manifest's order is the folder's; sha256sum is asked for the same order.
    ASSERT_TRUE(RunOnHost(L"sha256sum app.zip 核心.zip 'a b.zip' > host.sha256\n"
                          L"sha256sum --tag app.zip 核心.zip 'a b.zip' > host-tag.sha256\n"
                          L"sha512sum app.zip 核心.zip 'a b.zip' > host.sha512"));
    const std::wstring sums = Path(L"SHA256SUMS");
    WriteFileBytes(sums, "an older list");
    const ToolRun exported = RunFilecrc({L"export", m_release, sums});
    ASSERT_EQ(exported.exitCode, 0u) << testing::PrintToString(exported.err);
    EXPECT_EQ(exported.out, L"已将 3 个文件的 SHA-256 摘要导出到 " + sums + L"\r\n");
    // Lines in the manifest's order: compare them as a set with sha256sum's.
    const auto sortedLines = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    const std::string written = ReadFileBytes(sums);
    EXPECT_EQ(sortedLines(written), sortedLines(ReadFileBytes(Path(L"host.sha256"))));
    EXPECT_NE(written.find(kAppSha256 + "  app.zip\n"), std::string::npos);
    EXPECT_EQ(written.find('\r'), std::string::npos) << "LF line ends";

    ASSERT_EQ(RunFilecrc({L"export", m_release, Path(L"tagged.sha256"), L"--tag"}).exitCode, 0u);
    EXPECT_EQ(sortedLines(ReadFileBytes(Path(L"tagged.sha256"))), sortedLines(ReadFileBytes(Path(L"host-tag.sha256"))));
    ASSERT_EQ(RunFilecrc({L"export", m_release, Path(L"SHA512SUMS"), L"--threads", L"1"}).exitCode, 0u);
    EXPECT_EQ(sortedLines(ReadFileBytes(Path(L"SHA512SUMS"))), sortedLines(ReadFileBytes(Path(L"host.sha512"))));

    for (const auto& [command, list] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"sha256sum -c", L"SHA256SUMS"}, {L"shasum -a 256 -c", L"SHA256SUMS"}, {L"rhash -c", L"SHA256SUMS"},
             {L"sha256sum -c", L"tagged.sha256"}, {L"shasum -c", L"tagged.sha256"}, {L"rhash -c", L"tagged.sha256"},
             {L"sha512sum -c", L"SHA512SUMS"}, {L"shasum -a 512 -c", L"SHA512SUMS"}, {L"rhash -c", L"SHA512SUMS"}}) {
        int exitCode = -1;
        const std::map<std::string, std::string> verdicts = HostVerdicts(command, list, exitCode);
        EXPECT_EQ(exitCode, 0) << Utf8(command + L" " + list);
        EXPECT_EQ(verdicts.size(), 3u) << Utf8(command + L" " + list);
        for (const auto& [name, status] : verdicts)
            EXPECT_EQ(status, "matching") << Utf8(command + L" " + list) << ": " << name;
        DWORD filecrcExit = 0;
        EXPECT_EQ(FilecrcVerdicts(list, filecrcExit), verdicts) << Utf8(list);
        EXPECT_EQ(filecrcExit, 0u);
    }
}

TEST_F(FilecrcDigests, AChangedOrMissingFileGetsNoDigestAndTheListStaysAsItWas)
{
    Stamp();
    const std::wstring sums = Path(L"SHA256SUMS");
    WriteFileBytes(sums, "an older list");
    WriteFileBytes(Path(L"核心.zip"), "abd"); // changed after stamping, the same length
    ::DeleteFileW(Path(L"app.zip").c_str());
    const ToolRun refused = RunFilecrc({L"export", m_release, sums});
    EXPECT_EQ(refused.exitCode, 1u);
    EXPECT_EQ(refused.out, L"");
    EXPECT_NE(refused.err.find(L"[缺失] app.zip\r\n"), std::wstring::npos) << testing::PrintToString(refused.err);
    EXPECT_NE(refused.err.find(L"[已更改] 核心.zip（清单中为 891568578，现在为 "), std::wstring::npos)
        << testing::PrintToString(refused.err);
    EXPECT_NE(refused.err.find(L"未导出：2 个文件与清单不一致或无法读取，" + sums + L" 保持原样\r\n"), std::wstring::npos)
        << testing::PrintToString(refused.err);
    EXPECT_EQ(ReadFileBytes(sums), "an older list");
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((m_release + L"\\*.tmp").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "no temporary file left behind";
    if (search != INVALID_HANDLE_VALUE)
        ::FindClose(search);
}

TEST_F(FilecrcDigests, EveryNameGenerateListsSurvivesExportAndVerify)
{
    // Names a folder may hold that a line could take for something else: a
    // comment's marks, a blank where the marker stands, the tagged form of
    // another name, parentheses, DEL (NTFS takes it).
    const std::wstring names[] = {L";notes.zip", L"#hash.zip", L" lead.zip", L"SHA256 (b.zip) =", L"x) = (y.zip",
                                  L"a\x7F.zip"};
    for (const std::wstring& name : names)
        WriteFileBytes(Path(name), "abc");
    Stamp();
    for (const std::wstring list : {L"SHA256SUMS", L"tagged.sha256"}) {
        std::vector<std::wstring> command = {L"export", m_release, Path(list)};
        if (list == std::wstring(L"tagged.sha256"))
            command.push_back(L"--tag");
        const ToolRun exported = RunFilecrc(command);
        ASSERT_EQ(exported.exitCode, 0u) << testing::PrintToString(exported.err);

        const ToolRun verified = RunFilecrc({L"verify", Path(list)});
        EXPECT_EQ(verified.exitCode, 0u) << testing::PrintToString(verified.out);
        for (const std::wstring& name : names)
            EXPECT_NE(verified.out.find(L"[一致] " + name + L"\r\n"), std::wstring::npos)
                << Utf8(list) << ": " << testing::PrintToString(name);
        EXPECT_NE(verified.out.find(L"一致 9 个，已更改 0 个，缺失 0 个，无法读取 0 个"), std::wstring::npos)
            << testing::PrintToString(verified.out);
        // And as sha256sum reads the same list.
        int exitCode = -1;
        const std::map<std::string, std::string> host = HostVerdicts(L"sha256sum -c", list, exitCode);
        EXPECT_EQ(exitCode, 0) << Utf8(list);
        DWORD filecrcExit = 0;
        EXPECT_EQ(FilecrcVerdicts(list, filecrcExit), host) << Utf8(list);
    }
}

TEST_F(FilecrcDigests, ExportReadsAReleaseZipAndWithTypeAFolderWithoutManifest)
{
    // Unstamped: --type takes the folder's ZIP files as they are.
    const std::wstring typed = m_root.Child(L"typed.sha256");
    const ToolRun fromFolder = RunFilecrc({L"export", m_release, typed, L"--type", L"zip"});
    ASSERT_EQ(fromFolder.exitCode, 0u) << testing::PrintToString(fromFolder.err);
    const std::string typedList = ReadFileBytes(typed);
    EXPECT_NE(typedList.find(kAppSha256 + "  app.zip\n"), std::string::npos);
    EXPECT_NE(typedList.find(kCoreSha256 + "  " + Utf8(L"核心.zip") + "\n"), std::string::npos);

    // Stamped and packed (Info-ZIP, names as UTF-8): the ZIP's members are hashed in place.
    Stamp();
    ASSERT_TRUE(RunOnHost(L"mkdir -p pack/Rel && cp app.zip 核心.zip 'a b.zip' filecrc.txt pack/Rel/ && "
                          L"(cd pack && zip -q -r ../../release.zip Rel)"));
    const std::wstring fromZip = m_root.Child(L"zip.sha256");
    const ToolRun zipped = RunFilecrc({L"export", m_root.Child(L"release.zip"), fromZip});
    ASSERT_EQ(zipped.exitCode, 0u) << testing::PrintToString(zipped.err);
    EXPECT_EQ(ReadFileBytes(fromZip).size(), typedList.size());
    EXPECT_NE(ReadFileBytes(fromZip).find(kCoreSha256 + "  " + Utf8(L"核心.zip") + "\n"), std::string::npos);

    // A stamped folder with --type would skip the check: refused. So are
    // sides that hold no bytes, and an output name that names no list.
    const ToolRun stampedTyped = RunFilecrc({L"export", m_release, typed, L"--type", L"zip"});
    EXPECT_EQ(stampedTyped.exitCode, 2u);
    EXPECT_EQ(stampedTyped.err, m_release + L" 中有 filecrc.txt：请不加 --type 导出，摘要会按清单核对后写出\r\n");
    ASSERT_EQ(RunFilecrc({L"export", m_release, Path(L"release.sfv")}).exitCode, 0u);
    for (const std::wstring& side : {Path(L"filecrc.txt"), Path(L"release.sfv"), Path(L"SHA256SUMS")}) {
        if (side == Path(L"SHA256SUMS")) {
            ASSERT_EQ(RunFilecrc({L"export", m_release, side}).exitCode, 0u);
        }
        const ToolRun noBytes = RunFilecrc({L"export", side, m_root.Child(L"x.sha256")});
        EXPECT_EQ(noBytes.exitCode, 2u) << Utf8(side);
        EXPECT_EQ(noBytes.err, side + L" 只列出校验和，没有可计算摘要的文件：请指定已生成 filecrc.txt 的发布文件夹或发布 ZIP\r\n");
    }
    const ToolRun md5Out = RunFilecrc({L"export", m_release, m_root.Child(L"release.md5")});
    EXPECT_EQ(md5Out.exitCode, 64u);
    const ToolRun tagSfv = RunFilecrc({L"export", m_release, m_root.Child(L"release.sfv"), L"--tag"});
    EXPECT_EQ(tagSfv.exitCode, 64u);
}

TEST_F(FilecrcDigests, VerifyReadsWhatTheToolsAndPowerShellWriteAsTheyJudgeIt)
{
    ASSERT_TRUE(RunOnHost(L"mkdir -p sub/深 && printf x > sub/深/x.bin\n"
                          L"sha256sum app.zip 核心.zip sub/深/x.bin > SHA256SUMS\n"
                          L"sha256sum -b app.zip 核心.zip > binary.sha256\n"
                          L"sha256sum --tag app.zip 核心.zip > tagged.sha256\n"
                          L"md5sum app.zip 核心.zip sub/深/x.bin > MD5SUMS\n"
                          L"sha1sum app.zip 'a b.zip' > list.sha1\n"
                          L"sha512sum app.zip 核心.zip > SHA512SUMS\n"
                          L"shasum -a 384 app.zip 核心.zip > list.sha384\n"
                          L"shasum -a 256 app.zip 'a b.zip' sub/深/x.bin > shasum.sha256\n"
                          L"rhash --sha256 app.zip 核心.zip sub/深/x.bin > rhash.sha256\n"
                          L"rhash --uppercase --sha512 app.zip 核心.zip > upper.sha512"));
    // PowerShell: Get-FileHash's upper-case hex, "  " and the name, Out-File's UTF-16 with CR LF.
    std::wstring powershell = L"\uFEFF";
    for (const auto& [hex, name] : {std::pair<std::string, std::wstring>{kAppSha256, L"app.zip"}, {kCoreSha256, L"核心.zip"}}) {
        for (char c : hex)
            powershell.push_back(static_cast<wchar_t>(std::toupper(static_cast<unsigned char>(c))));
        powershell += L"  " + name + L"\r\n";
    }
    std::string utf16;
    for (wchar_t unit : powershell) {
        utf16.push_back(static_cast<char>(unit & 0xFF));
        utf16.push_back(static_cast<char>(unit >> 8));
    }
    WriteFileBytes(Path(L"powershell.sha256"), utf16);
    // A sidecar holding the digest alone, as a download page offers it.
    WriteFileBytes(Path(L"app.zip.sha256"), kAppSha256 + "\n");

    const struct {
        const wchar_t* list;
        const wchar_t* hostCheck; // null: no host tool reads this list
    } lists[] = {
        {L"SHA256SUMS", L"sha256sum -c"}, {L"binary.sha256", L"sha256sum -c"},  {L"tagged.sha256", L"shasum -c"},
        {L"MD5SUMS", L"md5sum -c"},       {L"list.sha1", L"shasum -c"},         {L"SHA512SUMS", L"rhash -c"},
        {L"list.sha384", L"shasum -c"},   {L"shasum.sha256", L"rhash -c"},      {L"rhash.sha256", L"sha256sum -c"},
        {L"upper.sha512", L"sha512sum -c"}, {L"powershell.sha256", nullptr},     {L"app.zip.sha256", nullptr},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : lists) {
            DWORD exitCode = 0;
            const std::map<std::string, std::string> ours = FilecrcVerdicts(c.list, exitCode);
            EXPECT_FALSE(ours.empty()) << Utf8(c.list);
            if (c.hostCheck) {
                int hostExit = -1;
                EXPECT_EQ(ours, HostVerdicts(c.hostCheck, c.list, hostExit)) << Utf8(c.list) << ", round " << round;
                EXPECT_EQ(exitCode == 0, hostExit == 0) << Utf8(c.list) << ", round " << round;
            }
            const bool listsApp = ours.count("app.zip") != 0;
            EXPECT_EQ(exitCode, round == 1 && listsApp ? 1u : 0u) << Utf8(c.list) << ", round " << round;
        }
        // The second round: app.zip changed, as a download cut short would change it.
        WriteFileBytes(Path(L"app.zip"), "12345678");
    }
}

TEST_F(FilecrcDigests, MalformedLinesAndMissingFilesAreToldAsSfvFilesTellThem)
{
    WriteFileBytes(Path(L"SHA256SUMS"), kAppSha256 + "  app.zip\n" + kAppSha256.substr(0, 40) + "  short.zip\n" +
                                            kCoreSha256 + "  ../outside.zip\n\\" + kCoreSha256 + "  bad\\qescape\n" +
                                            kCoreSha256 + "  gone.zip\n# a comment\n" + kCoreSha256.substr(0, 63) +
                                            "X  X.zip\n");
    const ToolRun run = RunFilecrc({L"verify", Path(L"SHA256SUMS")});
    EXPECT_EQ(run.exitCode, 1u);
    const std::vector<std::wstring> expected = {
        L"摘要清单：" + Path(L"SHA256SUMS") + L"（SHA-256，编码：UTF-8）",
        L"[一致] app.zip",
        L"[格式错误] 第 2 行：摘要的长度不属于任何算法（MD5 32 位、SHA-1 40 位、SHA-256 64 位、SHA-384 96 位、SHA-512 128 位十六进制），或不是文件名所指的算法",
        L"[格式错误] 第 3 行：文件名含有“.”或“..”，会指向文件夹之外，不会打开",
        L"[格式错误] 第 4 行：以“\\”开头的行中，文件名只能含有转义“\\\\”和“\\n”",
        L"[缺失] gone.zip",
        L"[格式错误] 第 7 行：既不是注释，也不是“摘要  文件名”“摘要 *文件名”或“算法 (文件名) = 摘要”",
        L"一致 1 个，已更改 0 个，缺失 1 个，无法读取 0 个，格式错误 4 行",
        L"校验未通过！"};
    EXPECT_EQ(run.out, JoinedLines(expected));
    // sha256sum -c counts the same lines as improperly formatted but for
    // "../outside.zip", which it opens outside the list's folder: a name
    // that filecrc never opens, as in SFV files.
    ASSERT_TRUE(RunOnHost(L"LC_ALL=C.UTF-8 sha256sum -c SHA256SUMS > host-check.out 2> host-check.err; echo $? > host-check.rc"));
    EXPECT_EQ(ReadFileBytes(Path(L"host-check.rc")), "1\n");
    EXPECT_NE(ReadFileBytes(Path(L"host-check.err")).find("3 lines are improperly formatted"), std::string::npos)
        << ReadFileBytes(Path(L"host-check.err"));
    EXPECT_NE(ReadFileBytes(Path(L"host-check.out")).find("../outside.zip: FAILED open or read"), std::string::npos);
    EXPECT_NE(ReadFileBytes(Path(L"host-check.out")).find("gone.zip: FAILED open or read"), std::string::npos);
}

// A list is read as what its bytes hold, whatever it is called; a file that
// is no list and no ZIP is told as such.
TEST_F(FilecrcDigests, AListIsReadAsWhatItIsUnderAnyName)
{
    Stamp();
    ASSERT_TRUE(RunOnHost(L"sha256sum app.zip 核心.zip > sums && for n in checksums.txt SHA256SUMS.txt sha256sums.txt "
                          L"x.sha256sum; do cp sums $n; done && cp filecrc.txt stamp.txt"));
    WriteFileBytes(Path(L"crc.txt"), "; by hand\r\napp.zip CBF43926\r\n\xE6\xA0\xB8\xE5\xBF\x83.zip 352441C2\r\n");
    const struct {
        const wchar_t* list;
        const char* format; // null: a manifest, the folder's files checked
    } cases[] = {
        {L"checksums.txt", "digest-list"}, {L"SHA256SUMS.txt", "digest-list"}, {L"sha256sums.txt", "digest-list"},
        {L"x.sha256sum", "digest-list"},   {L"crc.txt", "sfv"},                {L"stamp.txt", nullptr},
    };
    for (const auto& c : cases) {
        DWORD exitCode = 0;
        json report;
        const std::map<std::string, std::string> verdicts = FilecrcVerdicts(c.list, exitCode, &report);
        EXPECT_EQ(exitCode, 0u) << Utf8(c.list);
        EXPECT_EQ(report["manifest"].value("format", std::string()), c.format ? c.format : "") << Utf8(c.list);
        EXPECT_EQ(verdicts.at("app.zip"), "matching") << Utf8(c.list);
        EXPECT_EQ(verdicts.at(Utf8(L"核心.zip")), "matching") << Utf8(c.list);
    }
    // diff reads them as verify does: two digest lists of one algorithm.
    EXPECT_EQ(RunFilecrc({L"diff", Path(L"checksums.txt"), Path(L"x.sha256sum")}).exitCode, 0u);

    WriteFileBytes(Path(L"notes.txt"), "Release notes\r\n\r\nFixed the installer.\r\n");
    WriteFileBytes(Path(L"logo.png"), std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
    for (const wchar_t* name : {L"notes.txt", L"logo.png"}) {
        const std::wstring text = Path(name) + L" 不是 filecrc.txt 清单、SFV 文件、摘要清单或 ZIP 压缩包";
        const ToolRun run = RunFilecrc({L"verify", Path(name)});
        EXPECT_EQ(run.exitCode, 2u) << Utf8(name);
        EXPECT_EQ(run.out, L"") << Utf8(name);
        EXPECT_EQ(run.err, text + L"\r\n") << Utf8(name);
        const ToolRun asJson = RunFilecrc({L"verify", Path(name), L"--json"});
        EXPECT_EQ(json::parse(asJson.outBytes),
                  json({{"error", {{"path", Utf8(Path(name))}, {"line", nullptr}, {"text", Utf8(text)}}},
                        {"signature", nullptr}}))
            << Utf8(name);
    }
}

// A list named for an algorithm holds that one alone: a line tagged with
// another is malformed, as sha256sum -c finds it, never read as another
// algorithm's digest.
TEST_F(FilecrcDigests, ALineOfAnotherAlgorithmInANamedListIsMalformed)
{
    const std::string coreMd5 = "900150983cd24fb0d6963f7d28e17f72"; // "abc"
    WriteFileBytes(Path(L"SHA256SUMS"), kAppSha256 + "  app.zip\nMD5 (\xE6\xA0\xB8\xE5\xBF\x83.zip) = " + coreMd5 + "\n");
    const ToolRun run = RunFilecrc({L"verify", Path(L"SHA256SUMS")});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.out, JoinedLines({L"摘要清单：" + Path(L"SHA256SUMS") + L"（SHA-256，编码：UTF-8）", L"[一致] app.zip",
                                    L"[格式错误] 第 2 行：标记的算法不是文件名所指的算法：以算法命名的清单只含该算法的摘要",
                                    L"一致 1 个，已更改 0 个，缺失 0 个，无法读取 0 个，格式错误 1 行", L"校验未通过！"}));
    ASSERT_TRUE(RunOnHost(L"LC_ALL=C.UTF-8 sha256sum -c SHA256SUMS > host-check.out 2> host-check.err"));
    EXPECT_NE(ReadFileBytes(Path(L"host-check.err")).find("1 line is improperly formatted"), std::string::npos)
        << ReadFileBytes(Path(L"host-check.err"));
    // Where the name names no algorithm, each line's tag says its own.
    ASSERT_TRUE(RunOnHost(L"cp SHA256SUMS checksums.txt"));
    EXPECT_EQ(RunFilecrc({L"verify", Path(L"checksums.txt")}).exitCode, 0u);
}

// MD5 and SHA-1 still verify; the report says once that such a digest shows
// damage, not tampering.
TEST_F(FilecrcDigests, AWeakDigestIsToldOnce)
{
    ASSERT_TRUE(RunOnHost(L"md5sum app.zip 核心.zip > MD5SUMS && sha1sum app.zip > app.sha1 && sha256sum app.zip > SHA256SUMS"));
    const std::wstring note = L"注意：MD5 和 SHA-1 摘要只能发现文件损坏，不能发现有意的篡改";
    const ToolRun md5 = RunFilecrc({L"verify", Path(L"MD5SUMS")});
    EXPECT_EQ(md5.exitCode, 0u);
    EXPECT_EQ(md5.out, JoinedLines({L"摘要清单：" + Path(L"MD5SUMS") + L"（MD5，编码：UTF-8）", note, L"[一致] app.zip",
                                    L"[一致] 核心.zip", L"一致 2 个，已更改 0 个，缺失 0 个，无法读取 0 个", L"校验通过！"}));
    const ToolRun given = RunFilecrc({L"verify", Path(L"app.zip"), L"--digest", L"25f9e794323b453885f5181f1b624d0b"});
    EXPECT_EQ(given.exitCode, 0u);
    EXPECT_NE(given.out.find(L"\r\n" + note + L"\r\n[一致] app.zip"), std::wstring::npos) << testing::PrintToString(given.out);
    const struct {
        const wchar_t* list;
        bool weak;
    } cases[] = {{L"MD5SUMS", true}, {L"app.sha1", true}, {L"SHA256SUMS", false}};
    for (const auto& c : cases) {
        DWORD exitCode = 0;
        json report;
        FilecrcVerdicts(c.list, exitCode, &report);
        EXPECT_EQ(exitCode, 0u) << Utf8(c.list);
        EXPECT_EQ(report["manifest"].value("weak", false), c.weak) << Utf8(c.list);
        EXPECT_EQ(RunFilecrc({L"verify", Path(c.list)}).out.find(note) != std::wstring::npos, c.weak) << Utf8(c.list);
    }
}

TEST_F(FilecrcDigests, OneFileAgainstADigestPastedFromAWebPage)
{
    std::string pasted;
    for (size_t at = 0; at < kAppSha256.size(); ++at)
        pasted += std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(kAppSha256[at])))) +
                  (at % 8 == 7 ? " " : "");
    const ToolRun matching = RunFilecrc({L"verify", Path(L"app.zip"), L"--digest", std::wstring(pasted.begin(), pasted.end())});
    EXPECT_EQ(matching.exitCode, 0u);
    EXPECT_EQ(matching.out, JoinedLines({L"按给定的 SHA-256 摘要校验 " + Path(L"app.zip"), L"[一致] app.zip",
                                         L"文件与给定的摘要一致", L"校验通过！"}));

    const ToolRun changed = RunFilecrc({L"verify", Path(L"核心.zip"), L"--digest", std::wstring(kAppSha256.begin(), kAppSha256.end())});
    EXPECT_EQ(changed.exitCode, 1u);
    EXPECT_EQ(changed.out, JoinedLines({L"按给定的 SHA-256 摘要校验 " + Path(L"核心.zip"),
                                        L"[已更改] 核心.zip（给定的摘要为 15e2b0d3c33891eb…，现在为 ba7816bf8f01cfea…）",
                                        L"文件与给定的摘要不一致", L"校验未通过！"}));
    const ToolRun crcChanged = RunFilecrc({L"verify", Path(L"核心.zip"), L"--digest", L"cbf43926"});
    EXPECT_NE(crcChanged.out.find(L"[已更改] 核心.zip（给定的摘要为 CBF43926，现在为 352441C2）"), std::wstring::npos)
        << testing::PrintToString(crcChanged.out);
    const ToolRun json = RunFilecrc({L"verify", Path(L"核心.zip"), L"--digest", std::wstring(kAppSha256.begin(), kAppSha256.end()), L"--json"});
    const nlohmann::json report = nlohmann::json::parse(json.outBytes);
    EXPECT_EQ(report["manifest"]["algorithm"], "sha256");
    EXPECT_EQ(report["files"][0]["expected"], kAppSha256) << "whole in JSON";
    EXPECT_EQ(report["files"][0]["actual"], kCoreSha256);

    // A release ZIP is one file here, not a release.
    Stamp();
    ASSERT_TRUE(RunOnHost(L"zip -q ../r.zip app.zip filecrc.txt && sha256sum ../r.zip | cut -c1-64 > r.hex"));
    std::string zipHex = ReadFileBytes(Path(L"r.hex"));
    zipHex.resize(64);
    EXPECT_EQ(RunFilecrc({L"verify", m_root.Child(L"r.zip"), L"--digest", std::wstring(zipHex.begin(), zipHex.end())}).exitCode, 0u);

    EXPECT_EQ(RunFilecrc({L"verify", Path(L"app.zip"), L"--digest", L"12345"}).exitCode, 64u);
    EXPECT_EQ(RunFilecrc({L"verify", Path(L"app.zip"), L"--digest", L"sha1:" + std::wstring(kAppSha256.begin(), kAppSha256.end())}).exitCode, 64u)
        << "a tag that names another algorithm";
    EXPECT_EQ(RunFilecrc({L"verify", m_release, L"--digest", L"CBF43926"}).exitCode, 2u);
    EXPECT_EQ(RunFilecrc({L"verify", Path(L"nothing.zip"), L"--digest", L"CBF43926"}).exitCode, 2u);
    EXPECT_EQ(RunFilecrc({L"verify", Path(L"app.zip"), L"--digest", L"CBF43926", L"--type", L"zip"}).exitCode, 64u);
}

// A list is about the files it names: beside other downloads, its sidecars
// and signatures, a sidecar passes, and with --type only other files are
// new; a page's SHA256SUMS of which one file was downloaded passes with
// --ignore-missing, as sha256sum -c --ignore-missing does, and fails
// without it. A release's own manifest still needs every file.
// (The .asc beside it signs the other sidecar: the list checked here has no
// signature of its own, so nothing refuses it before its files are checked.)
TEST_F(FilecrcDigests, AListIsAboutTheFilesItNamesAndThoseNotDownloadedAreToldApart)
{
    ASSERT_TRUE(RunOnHost(L"sha256sum app.zip > app.zip.sha256 && printf sig > app.zip.sha512.asc && "
                          L"printf sig > app.zip.sig && printf sig > app.zip.minisig && "
                          L"sha512sum app.zip > app.zip.sha512"));
    const ToolRun sidecar = RunFilecrc({L"verify", Path(L"app.zip.sha256")});
    EXPECT_EQ(sidecar.exitCode, 0u) << testing::PrintToString(sidecar.out);
    const ToolRun typed = RunFilecrc({L"verify", Path(L"app.zip.sha256"), L"--type", L"zip", L"--json"});
    EXPECT_EQ(typed.exitCode, 1u);
    std::vector<std::string> added;
    const json typedReport = json::parse(typed.outBytes);
    for (const json& file : typedReport.at("files"))
        if (file.at("status") == "new")
            added.push_back(file.at("name").get<std::string>());
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (std::vector<std::string>{"a b.zip", Utf8(L"核心.zip")})) << "lists and signatures are never new";

    // Two of the page's four files downloaded.
    ASSERT_TRUE(RunOnHost(L"sha256sum app.zip 核心.zip > SHA256SUMS && printf '%s  linux.tar.gz\\n%s  mac.dmg\\n' "
                          L"$(printf 1 | sha256sum | cut -c1-64) $(printf 2 | sha256sum | cut -c1-64) >> SHA256SUMS"));
    const ToolRun strict = RunFilecrc({L"verify", Path(L"SHA256SUMS")});
    EXPECT_EQ(strict.exitCode, 1u);
    EXPECT_NE(strict.out.find(L"[缺失] linux.tar.gz\r\n"), std::wstring::npos) << testing::PrintToString(strict.out);
    const ToolRun partial = RunFilecrc({L"verify", Path(L"SHA256SUMS"), L"--ignore-missing"});
    EXPECT_EQ(partial.exitCode, 0u);
    EXPECT_EQ(partial.out, JoinedLines({L"摘要清单：" + Path(L"SHA256SUMS") + L"（SHA-256，编码：UTF-8）", L"[一致] app.zip",
                                        L"[一致] 核心.zip",
                                        L"一致 2 个，已更改 0 个，缺失 0 个，无法读取 0 个；清单中另有 2 个文件不在此文件夹中（未下载）",
                                        L"校验通过！"}));
    const json report = json::parse(RunFilecrc({L"verify", Path(L"SHA256SUMS"), L"--ignore-missing", L"--json"}).outBytes);
    EXPECT_EQ(report["summary"]["not_downloaded"], 2);
    EXPECT_EQ(report["summary"]["missing"], 0);
    EXPECT_EQ(report["files"].size(), 2u);
    EXPECT_EQ(report["not_downloaded"], json::parse(R"([{"name": "linux.tar.gz", "line": 3}, {"name": "mac.dmg", "line": 4}])"));
    EXPECT_EQ(report["verified"], true);
    int hostExit = -1;
    HostVerdicts(L"sha256sum -c --ignore-missing", L"SHA256SUMS", hostExit);
    EXPECT_EQ(hostExit, 0);

    // Every file checked must match, and one at least must be checked.
    WriteFileBytes(Path(L"核心.zip"), "abd");
    EXPECT_EQ(RunFilecrc({L"verify", Path(L"SHA256SUMS"), L"--ignore-missing"}).exitCode, 1u);
    HostVerdicts(L"sha256sum -c --ignore-missing", L"SHA256SUMS", hostExit);
    EXPECT_EQ(hostExit, 1);
    ::DeleteFileW(Path(L"app.zip").c_str());
    ::DeleteFileW(Path(L"核心.zip").c_str());
    const ToolRun none = RunFilecrc({L"verify", Path(L"SHA256SUMS"), L"--ignore-missing"});
    EXPECT_EQ(none.exitCode, 1u);
    EXPECT_NE(none.out.find(L"；清单中另有 4 个文件不在此文件夹中（未下载），此文件夹中没有清单列出的任何文件，没有校验任何文件\r\n校验未通过！"),
              std::wstring::npos)
        << testing::PrintToString(none.out);
    HostVerdicts(L"sha256sum -c --ignore-missing", L"SHA256SUMS", hostExit);
    EXPECT_EQ(hostExit, 1);

    // A release's own filecrc.txt: a missing file fails, whatever is asked.
    WriteFileBytes(Path(L"app.zip"), "123456789");
    WriteFileBytes(Path(L"核心.zip"), "abc");
    Stamp();
    ::DeleteFileW(Path(L"app.zip").c_str());
    EXPECT_EQ(RunFilecrc({L"verify", m_release, L"--ignore-missing"}).exitCode, 1u);
    EXPECT_EQ(RunFilecrc({L"verify", Path(L"核心.zip"), L"--digest", L"CBF43926", L"--ignore-missing"}).exitCode, 64u);
    EXPECT_EQ(RunFilecrc({L"diff", m_release, m_release, L"--ignore-missing"}).exitCode, 64u);
}

// The lists Windows' own tools save, from the bytes they write (the layouts
// are those tests/core/published_list_test.cpp documents), under the names
// people give them: each file found by its name in the list's folder, not
// by the path the tool wrote.
TEST_F(FilecrcDigests, VerifyReadsWhatGetFileHashAndCertUtilSave)
{
    const auto upper = [](std::string hex) {
        for (char& c : hex)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return hex;
    };
    const auto utf16 = [](const std::wstring& text) {
        std::string bytes = "\xFF\xFE";
        for (wchar_t unit : text) {
            bytes.push_back(static_cast<char>(unit & 0xFF));
            bytes.push_back(static_cast<char>(unit >> 8));
        }
        return bytes;
    };
    const auto padded = [](std::wstring text, size_t width) {
        text.resize(std::max(text.size(), width), L' ');
        return text;
    };
    const std::string appUpper = upper(kAppSha256);
    const std::string coreUpper = upper(kCoreSha256);
    const std::wstring row = L"\r\n" + padded(L"SHA256", 15) + L" ";
    WriteFileBytes(Path(L"hashes.txt"),
                   utf16(L"\r\n" + padded(L"Algorithm", 15) + L" " + padded(L"Hash", 70) + L" Path\r\n" +
                         padded(L"---------", 15) + L" " + padded(L"----", 70) + L" ----" + row +
                         padded(std::wstring(appUpper.begin(), appUpper.end()), 70) +
                         L" C:\\Users\\me\\Downloads\\app.zip" + row +
                         padded(std::wstring(coreUpper.begin(), coreUpper.end()), 70) +
                         L" C:\\Users\\me\\Downloads\\核心.zip\r\n\r\n\r\n"));
    WriteFileBytes(Path(L"hashes.csv"), "#TYPE Microsoft.Powershell.Utility.FileHash\r\n\"Algorithm\",\"Hash\",\"Path\"\r\n"
                                        "\"SHA256\",\"" + appUpper + "\",\"C:\\Users\\me\\Downloads\\app.zip\"\r\n");
    WriteFileBytes(Path(L"certutil.txt"), "SHA256 hash of C:\\Users\\me\\Downloads\\app.zip:\r\n" + kAppSha256 +
                                              "\r\nCertUtil: -hashfile command completed successfully.\r\n");
    const struct {
        const wchar_t* list;
        std::map<std::string, std::string> verdicts;
    } lists[] = {
        {L"hashes.txt", {{"app.zip", "matching"}, {Utf8(L"核心.zip"), "matching"}}},
        {L"hashes.csv", {{"app.zip", "matching"}}},
        {L"certutil.txt", {{"app.zip", "matching"}}},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : lists) {
            DWORD exitCode = 0;
            std::map<std::string, std::string> expected = c.verdicts;
            if (round == 1)
                expected["app.zip"] = "changed";
            EXPECT_EQ(FilecrcVerdicts(c.list, exitCode), expected) << Utf8(c.list) << ", round " << round;
            EXPECT_EQ(exitCode, round == 0 ? 0u : 1u) << Utf8(c.list) << ", round " << round;
        }
        WriteFileBytes(Path(L"app.zip"), "12345678");
    }
}

// filecrc export X.zip X.zip.sha256: the archive's own digest, one line that
// sha256sum -c checks beside the uploaded archive; written only when the
// archive verifies in full.
TEST_F(FilecrcDigests, ExportWritesAnArchivesOwnSidecarOnlyWhenItVerifies)
{
    Stamp();
    ASSERT_TRUE(RunOnHost(L"mkdir -p ../upload && zip -q ../Rel.zip app.zip 核心.zip 'a b.zip' filecrc.txt"));
    const std::wstring archive = m_root.Child(L"Rel.zip");
    for (const std::wstring sidecar : {L"Rel.zip.sha256", L"rel.ZIP.sha512"}) {
        const std::wstring out = m_root.Child(L"upload\\" + sidecar);
        const ToolRun exported = RunFilecrc({L"export", archive, out});
        ASSERT_EQ(exported.exitCode, 0u) << testing::PrintToString(exported.err);
        const bool sha256 = sidecar.find(L"sha256") != std::wstring::npos;
        EXPECT_EQ(exported.out, L"已校验 " + archive + L"，并把它的 " + (sha256 ? L"SHA-256" : L"SHA-512") + L" 摘要写入 " + out + L"\r\n");
        ASSERT_TRUE(RunOnHost(L"cp ../Rel.zip ../upload/ && cd ../upload && " + std::wstring(sha256 ? L"sha256sum" : L"sha512sum") +
                              L" -c '" + sidecar + L"' > check.out 2>&1; echo $? > check.rc"));
        EXPECT_EQ(ReadFileBytes(m_root.Child(L"upload\\check.rc")), "0\n") << ReadFileBytes(m_root.Child(L"upload\\check.out"));
        const std::string line = ReadFileBytes(out);
        EXPECT_EQ(line.size(), (sha256 ? 64u : 128u) + 2 + 8);
        EXPECT_EQ(line.substr(line.size() - 10), "  Rel.zip\n");
    }
    // Any other name keeps its meaning: the members' digests.
    const std::wstring members = m_root.Child(L"upload\\members.sha256");
    ASSERT_EQ(RunFilecrc({L"export", archive, members}).exitCode, 0u);
    EXPECT_NE(ReadFileBytes(members).find(kAppSha256 + "  app.zip\n"), std::string::npos);

    // A member changed after stamping: the archive does not verify, nothing is written.
    WriteFileBytes(Path(L"app.zip"), "12345678X");
    ASSERT_TRUE(RunOnHost(L"zip -q ../Damaged.zip app.zip 核心.zip 'a b.zip' filecrc.txt"));
    const std::wstring damagedOut = m_root.Child(L"upload\\Damaged.zip.sha256");
    const ToolRun damaged = RunFilecrc({L"export", m_root.Child(L"Damaged.zip"), damagedOut});
    EXPECT_EQ(damaged.exitCode, 1u);
    EXPECT_EQ(damaged.out, L"");
    EXPECT_NE(damaged.err.find(L"[已更改] app.zip"), std::wstring::npos) << testing::PrintToString(damaged.err);
    EXPECT_NE(damaged.err.find(m_root.Child(L"Damaged.zip") + L" 没有通过校验，未写出 " + damagedOut), std::wstring::npos);
    EXPECT_FALSE(FileExists(damagedOut));
    // Not a release at all: refused, nothing written.
    const std::wstring notZip = m_root.AddFile(L"Bare.zip", "not an archive");
    const ToolRun refused = RunFilecrc({L"export", notZip, notZip + L".sha256"});
    EXPECT_EQ(refused.exitCode, 2u);
    EXPECT_FALSE(FileExists(notZip + L".sha256"));
}

// Each form a receiver copies from a page or a tool's output, as the tool
// wrote it for app.zip: it matches app.zip and, its name not being the
// file's, fails 核心.zip.
TEST_F(FilecrcDigests, EachPastedFormAsItsToolWritesIt)
{
    const std::vector<std::pair<const char*, std::wstring>> tools = {
        {"sha256sum", L"sha256sum app.zip"},
        {"sha256sum -b", L"sha256sum -b app.zip"},
        {"sha256sum --tag", L"sha256sum --tag app.zip"},
        {"openssl dgst", L"openssl dgst -sha256 app.zip"},
        {"md5sum", L"md5sum app.zip"},
        {"sha1sum --tag", L"sha1sum --tag app.zip"},
        {"sha384sum", L"sha384sum app.zip"},
        {"sha512sum", L"sha512sum app.zip"},
        {"rhash --bsd --crc32", L"rhash --bsd --crc32 app.zip"},
        {"sha256:", L"printf 'sha256:%s' $(sha256sum app.zip | cut -c1-64)"},
        {"SHA256=", L"printf 'SHA256=%s' $(sha256sum app.zip | cut -c1-64 | tr a-f A-F)"},
        {"digits alone", L"sha512sum app.zip | cut -c1-128"},
    };
    std::wstring script;
    for (size_t at = 0; at < tools.size(); ++at)
        script += tools[at].second + L" > form" + std::to_wstring(at) + L".txt; ";
    ASSERT_TRUE(RunOnHost(script));
    std::vector<std::vector<std::wstring>> runs;
    for (size_t at = 0; at < tools.size(); ++at) {
        const std::string form = ReadFileBytes(Path(L"form" + std::to_wstring(at) + L".txt"));
        ASSERT_FALSE(form.empty()) << tools[at].first;
        for (const wchar_t* file : {L"app.zip", L"核心.zip"})
            runs.push_back({L"verify", Path(file), L"--digest", std::wstring(form.begin(), form.end())});
    }
    const std::vector<ToolRun> done = RunConsoleToolAtOnce(g_filecrcPath, runs);
    for (size_t at = 0; at < tools.size(); ++at) {
        EXPECT_EQ(done[2 * at].exitCode, 0u) << tools[at].first << testing::PrintToString(done[2 * at].err);
        EXPECT_EQ(done[2 * at + 1].exitCode, 1u) << tools[at].first << testing::PrintToString(done[2 * at + 1].err);
    }
}

TEST_F(FilecrcDigests, DiffPairsTwoDigestListsOfOneAlgorithmAndRefusesTwoAlgorithms)
{
    WriteFileBytes(Path(L"old.sha256"), kAppSha256 + "  app.zip\n" + kCoreSha256 + "  core.zip\n" + kCoreSha256 + "  gone.zip\n");
    WriteFileBytes(Path(L"new.sha256"), kCoreSha256 + "  App.zip\n" + kCoreSha256 + "  core.zip\n" + kAppSha256 + "  added.zip\n");
    const ToolRun text = RunFilecrc({L"diff", Path(L"old.sha256"), Path(L"new.sha256")});
    EXPECT_EQ(text.exitCode, 1u);
    EXPECT_EQ(text.out, JoinedLines({L"清单版本： → ", L"[已更改] App.zip（旧清单中为 15e2b0d3c33891eb…，新清单中为 ba7816bf8f01cfea…）",
                                     L"[相同] core.zip", L"[新增] added.zip", L"[删除] gone.zip",
                                     L"相同 1 个，已更改 1 个，新增 1 个，删除 1 个"}));
    const ToolRun json = RunFilecrc({L"diff", Path(L"old.sha256"), Path(L"new.sha256"), L"--json"});
    const nlohmann::json report = nlohmann::json::parse(json.outBytes);
    EXPECT_EQ(report["files"][0]["old"], kAppSha256);
    EXPECT_EQ(report["files"][0]["new"], kCoreSha256);
    EXPECT_EQ(report["new"]["algorithm"], "sha256");
    EXPECT_EQ(RunFilecrc({L"diff", Path(L"old.sha256"), Path(L"old.sha256")}).exitCode, 0u);

    WriteFileBytes(Path(L"MD5SUMS"), "25f9e794323b453885f5181f1b624d0b  app.zip\n");
    const ToolRun twoAlgorithms = RunFilecrc({L"diff", Path(L"old.sha256"), Path(L"MD5SUMS")});
    EXPECT_EQ(twoAlgorithms.exitCode, 2u);
    EXPECT_EQ(twoAlgorithms.err, L"无法比较：" + Path(L"old.sha256") + L" 记录的是 SHA-256，" + Path(L"MD5SUMS") + L" 记录的是 MD5\r\n");
    Stamp();
    EXPECT_EQ(RunFilecrc({L"diff", m_release, Path(L"new.sha256")}).exitCode, 2u) << "CRC-32 against SHA-256";
}

} // namespace
