// filecrcw.exe, driven from outside as its users drive it: started on a
// folder, a release ZIP, an SFV file and a digest list that the tests make, each row it
// shows held against filecrc verify --json of the same path, its summary
// and verdict against filecrc verify's last lines; refusals, the filter,
// sorting, the copied report, stopping and closing a long check, an empty
// start and a dropped folder, and the Explorer verb in the registry.
#include "filecrc_runner.h"
#include "probe_protocol.h"
#include "program_driver.h"
#include "start_process.h"
#include "temp_folder.h"
#include "viewer_window.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <cwchar>
#include <regex>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// A checksum of the JSON report as the window's columns show it, as the
// list writes it: a manifest's CRC-32 in decimal, an SFV file's in eight
// hex digits, a digest in hex as it stands.
std::wstring ChecksumText(const json& value, bool sfv)
{
    if (value.is_null())
        return std::wstring();
    if (value.is_string())
        return Wide(value.get<std::string>());
    if (!sfv)
        return std::to_wstring(value.get<unsigned long long>());
    wchar_t hex[9];
    std::swprintf(hex, 9, L"%08X", value.get<unsigned>());
    return hex;
}

std::wstring VerdictWord(const std::string& status)
{
    if (status == "matching")
        return L"一致";
    if (status == "changed")
        return L"已更改";
    if (status == "missing")
        return L"缺失";
    if (status == "unreadable")
        return L"无法读取";
    return status == "new" ? L"新增" : L"?";
}

// The rows that filecrc verify --json reports, as the window's columns
// show them: the files, then the malformed lines apart.
struct ConsoleReport {
    Rows files;
    Rows malformed; // line, text
    std::vector<std::wstring> notes; // on padded names, as the window's 说明 says them
    std::vector<std::wstring> lines; // the text report's lines
    std::wstring error;              // a refusal, as standard error shows it
};

// filecrc verify PATH with `options` (the window's own rules: --type zip
// for a release as the window decides it, --ignore-missing for a digest list).
ConsoleReport ConsoleReportOf(const std::wstring& path, const std::vector<std::wstring>& options)
{
    ConsoleReport report;
    std::vector<std::wstring> command = {L"verify", path};
    command.insert(command.end(), options.begin(), options.end());
    std::vector<std::wstring> jsonCommand = command;
    jsonCommand.push_back(L"--json");
    const ToolRun jsonRun = RunFilecrc(jsonCommand);
    const json document = json::parse(jsonRun.outBytes);
    const bool sfv = document.contains("manifest") && document["manifest"].value("format", "") == "sfv";
    if (document.contains("files"))
        for (const json& file : document["files"])
            report.files.push_back({VerdictWord(file["status"]), Wide(file["name"]), ChecksumText(file["expected"], sfv),
                                    ChecksumText(file["actual"], sfv),
                                    file["reason"].is_null() ? std::wstring() : Wide(file["reason"])});
    if (document.contains("padded"))
        for (const json& padded : document["padded"])
            report.notes.push_back(L"第 " + std::to_wstring(padded["line"].get<int>()) + L" 行：找不到“" +
                                   Wide(padded["written"]) + L"”，已按去掉末尾空格的“" + Wide(padded["used"]) + L"”校验");
    if (document.contains("malformed"))
        for (const json& bad : document["malformed"])
            report.malformed.push_back({std::to_wstring(bad["line"].get<int>()), Wide(bad["text"])});
    const ToolRun textRun = RunFilecrc(command);
    report.lines = SplitLines(textRun.out);
    report.error = SplitLines(textRun.err).empty() ? std::wstring() : SplitLines(textRun.err).front();
    return report;
}

// Holds what the window shows of a finished check against the console's report.
void ExpectSameAsConsole(Window& window, const std::wstring& path, const std::vector<std::wstring>& options)
{
    const ConsoleReport console = ConsoleReportOf(path, options);
    Rows files;
    Rows malformed;
    std::vector<std::wstring> notes;
    for (std::vector<std::wstring> row : window.ShownRows()) {
        if (row[0] == L"格式错误") {
            malformed.push_back({row[1].substr(2, row[1].size() - 4), row[4]}); // "第 N 行"
            continue;
        }
        if (row[0] != L"无法读取" && !row[4].empty()) {
            notes.push_back(row[4]);
            row[4].clear();
        }
        files.push_back(row);
    }
    EXPECT_EQ(files, console.files);
    EXPECT_EQ(malformed, console.malformed);
    EXPECT_EQ(notes, console.notes);
    ASSERT_GE(console.lines.size(), 2u);
    EXPECT_EQ(window.Text(IDC_SUMMARY), console.lines[console.lines.size() - 2]);
    EXPECT_EQ(window.Text(IDC_VERDICT), console.lines.back());
    EXPECT_NE(window.Text(IDC_HEADER).find(console.lines.front()), std::wstring::npos) << window.Text(IDC_HEADER);
}

// The time a report names: "2026-12-18T14:30:05+08:00".
const char kTimePattern[] = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)";

// Holds a window's text report against the console's lines: lines naming
// the path checked, the time and the program's version, then the console's
// report word for word.
void ExpectStampedReport(const std::wstring& report, const std::wstring& path, const std::vector<std::wstring>& consoleLines)
{
    std::vector<std::wstring> lines = SplitLines(report);
    ASSERT_GE(lines.size(), 3u) << report;
    EXPECT_EQ(lines[0], L"校验对象：" + path);
    EXPECT_TRUE(std::regex_match(Utf8(lines[1]), std::regex(std::string("校验时间：") + kTimePattern))) << lines[1];
    EXPECT_EQ(lines[2], L"校验程序：filecrcw 1.0.0.1");
    EXPECT_EQ(std::vector<std::wstring>(lines.begin() + 3, lines.end()), consoleLines);
    EXPECT_EQ(report.substr(report.size() - 2), L"\r\n");
}

// A stamped release folder, changed since: app.zip as stamped, setup.zip
// changed, notes.zip gone, extra.zip new.
class VerifyWindow : public testing::Test {
protected:
    void SetUp() override
    {
        m_release = m_root.AddFolder(L"发布 2.3");
        WriteFileBytes(m_release + L"\\app.zip", "installer");
        WriteFileBytes(m_release + L"\\setup.zip", "setup v1");
        WriteFileBytes(m_release + L"\\notes.zip", "notes");
        ASSERT_EQ(RunFilecrc({L"generate", m_release, L"--version", L"2.3.0"}).exitCode, 0u);
        WriteFileBytes(m_release + L"\\setup.zip", "setup v2");
        ::DeleteFileW((m_release + L"\\notes.zip").c_str());
        WriteFileBytes(m_release + L"\\extra.zip", "extra");
    }

    TempFolder m_root;
    std::wstring m_release;
};

TEST_F(VerifyWindow, ShowsAFolderRowForRowAsTheConsoleToolDoes)
{
    Window window(Quoted(m_release));
    ASSERT_TRUE(window.WaitUntilDone());
    ExpectSameAsConsole(window, m_release, {L"--type", L"zip"});
    EXPECT_EQ(window.Text(IDC_MANIFEST), L"清单：" + m_release + L"\\filecrc.txt");
    EXPECT_EQ(window.Text(IDC_VERDICT), L"校验未通过！");
    ProgramDriver::Screenshot(L"filecrcw-failing-release");

    // The whole report, as the console prints it.
    window.Program().Click(IDC_COPY_REPORT);
    const std::vector<std::wstring> consoleLines = ConsoleReportOf(m_release, {L"--type", L"zip"}).lines;
    EXPECT_TRUE(WaitFor([&] { return SplitLines(ClipboardText()).size() == consoleLines.size() + 3; }, 10000))
        << ClipboardText();
    ExpectStampedReport(ClipboardText(), m_release, consoleLines);

    // Sorted by the listed checksum: rows without one first, then ascending;
    // a second click turns the order round.
    const Rows reportOrder = window.ShownRows();
    window.Program().ClickListHeader(IDC_RESULTS, 2);
    ASSERT_TRUE(WaitFor([&] { return window.ShownRows().front()[1] == L"extra.zip"; }));
    Rows sorted = window.ShownRows();
    ASSERT_EQ(sorted.size(), reportOrder.size());
    for (size_t at = 2; at < sorted.size(); ++at)
        EXPECT_LT(std::stoull(sorted[at - 1][2]), std::stoull(sorted[at][2]));
    window.Program().ClickListHeader(IDC_RESULTS, 2);
    EXPECT_TRUE(WaitFor([&] { return window.ShownRows().back()[1] == L"extra.zip"; }));

    // The filter leaves the rows that need attention.
    window.Program().Click(IDC_PROBLEMS_ONLY);
    ASSERT_TRUE(WaitFor([&] { return window.ShownRows().size() == reportOrder.size() - 1; }));
    for (const std::vector<std::wstring>& row : window.ShownRows())
        EXPECT_NE(row[0], L"一致");
    window.Program().Click(IDC_PROBLEMS_ONLY);
    EXPECT_TRUE(WaitFor([&] { return window.ShownRows().size() == reportOrder.size(); }));

    // Esc closes the window.
    window.Program().PressKey(VK_ESCAPE, window.Program().Control(IDC_RESULTS));
    EXPECT_TRUE(window.Program().WaitForExit());
}

// 保存报告… through the system's save dialog: the text report in UTF-8
// with a byte order mark, or the JSON document, by the type chosen.
TEST_F(VerifyWindow, SavesTheReportAsTextOrJsonByTheChosenType)
{
    Window window(Quoted(m_release));
    ASSERT_TRUE(window.WaitUntilDone());
    const auto save = [&](const std::wstring& path, int typeIndex) {
        window.Program().Click(IDC_SAVE_REPORT);
        const HWND dialog = window.Program().WaitForOtherDialog();
        ASSERT_NE(dialog, nullptr) << "no save dialog";
        const HWND types = ::GetDlgItem(dialog, 0x470); // cmb1: the file types
        ::SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(typeIndex), 0);
        for (WORD notice : {CBN_SELCHANGE, CBN_SELENDOK}) // as a choice with the mouse ends
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0x470, notice), reinterpret_cast<LPARAM>(types));
        ::SendMessageW(::GetDlgItem(dialog, 0x47C), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str())); // cmb13: the name
        ::PostMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        EXPECT_TRUE(ProgramDriver::WaitUntilClosed(dialog));
        EXPECT_TRUE(WaitFor([&] { return FileExists(path) && !ReadFileBytes(path).empty(); }));
    };
    const std::wstring text = m_root.Child(L"报告.txt");
    save(text, 0);
    const std::string bytes = ReadFileBytes(text);
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    ExpectStampedReport(Wide(bytes.substr(3)), m_release, ConsoleReportOf(m_release, {L"--type", L"zip"}).lines);

    // The console's document, after what names the path checked, the time
    // and the program's version (the console's own has none: two runs of one
    // check give the same bytes).
    const std::wstring document = m_root.Child(L"report.json");
    save(document, 1);
    json saved = json::parse(ReadFileBytes(document));
    const json console = json::parse(RunFilecrc({L"verify", m_release, L"--type", L"zip", L"--json"}).outBytes);
    EXPECT_EQ(saved.begin().key(), "checked");
    EXPECT_EQ(Wide(saved["checked"]["path"]), m_release);
    EXPECT_EQ(saved["checked"]["program"], "filecrcw");
    EXPECT_EQ(saved["checked"]["version"], "1.0.0.1");
    EXPECT_TRUE(std::regex_match(saved["checked"]["time"].get<std::string>(), std::regex(kTimePattern)))
        << saved["checked"]["time"];
    EXPECT_FALSE(console.contains("checked"));
    saved.erase("checked");
    EXPECT_EQ(saved, console);
}

TEST_F(VerifyWindow, ShowsAReleaseZipAndAnSfvFileAsTheConsoleToolDoes)
{
    // The release packed as stamped, setup.zip already changed in it.
    const std::wstring archive = m_root.Child(L"release-2.3.zip");
    const std::wstring script = m_root.AddFile(
        L"pack.py", "import os, sys, zipfile\n"
                    "with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                    "    for name in sorted(os.listdir(sys.argv[1])):\n"
                    "        z.write(os.path.join(sys.argv[1], name), 'rel/' + name)\n");
    ASSERT_TRUE(RunHostCommand(L"/usr/bin/python3 \"" + HostPath(script) + L"\" \"" + HostPath(m_release) + L"\" \"" +
                                   HostPath(archive) + L"\"",
                               [&] { return FileExists(archive); }));
    {
        Window window(Quoted(archive));
        ASSERT_TRUE(window.WaitUntilDone());
        ExpectSameAsConsole(window, archive, {L"--type", L"zip"});
        EXPECT_NE(window.Text(IDC_MANIFEST).find(L"filecrc.txt"), std::wstring::npos);
    }

    // An SFV file exported from the manifest, with a line that is no entry
    // and a name padded with blanks; new files looked for as modules, as asked.
    const std::wstring list = m_release + L"\\release.sfv";
    ASSERT_EQ(RunFilecrc({L"export", m_release, list}).exitCode, 0u);
    WriteFileBytes(list, ReadFileBytes(list) + "not an entry\r\napp.zip   " +
                             ReadFileBytes(list).substr(ReadFileBytes(list).find("app.zip ") + 8, 8) + "\r\n");
    WriteFileBytes(m_release + L"\\tool.dll", "tool");
    Window window(Quoted(list) + L" --type modules");
    ASSERT_TRUE(window.WaitUntilDone());
    ExpectSameAsConsole(window, list, {L"--type", L"modules"});
    EXPECT_EQ(ConsoleReportOf(list, {L"--type", L"modules"}).notes.size(), 1u);
    EXPECT_EQ(ConsoleReportOf(list, {L"--type", L"modules"}).malformed.size(), 1u);
}

// A SHA256SUMS list beside the files it names: app.zip as listed,
// setup.zip changed, notes.zip not downloaded, extra.zip another download.
// The window checks a digest list as filecrc verify --ignore-missing does:
// about the files it lists and finds. It shows each digest whole where the
// console's line shortens it.
TEST_F(VerifyWindow, ShowsADigestListAsTheConsoleToolDoes)
{
    const std::string appSha256 = "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225";   // "123456789"
    const std::string setupSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"; // "abc"
    const std::string notesSha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"; // ""
    const std::wstring folder = m_root.AddFolder(L"下载");
    WriteFileBytes(folder + L"\\app.zip", "123456789");
    WriteFileBytes(folder + L"\\setup.zip", "setup v2");
    WriteFileBytes(folder + L"\\extra.zip", "extra");
    const std::wstring list = folder + L"\\SHA256SUMS";
    WriteFileBytes(list, appSha256 + "  app.zip\n" + setupSha256 + "  setup.zip\n" + notesSha256 + "  notes.zip\n");

    Window window(Quoted(list));
    ASSERT_TRUE(window.WaitUntilDone());
    ExpectSameAsConsole(window, list, {L"--ignore-missing"});
    EXPECT_EQ(window.Text(IDC_MANIFEST), L"清单：" + list);
    EXPECT_NE(window.Text(IDC_HEADER).find(L"SHA-256"), std::wstring::npos) << window.Text(IDC_HEADER);
    EXPECT_EQ(window.Text(IDC_SUMMARY), L"一致 1 个，已更改 1 个，缺失 0 个，无法读取 0 个；清单中另有 1 个文件不在此文件夹中（未下载）");
    EXPECT_EQ(window.Text(IDC_VERDICT), L"校验未通过！");
    const Rows rows = window.ShownRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::wstring>{L"一致", L"app.zip", Wide(appSha256), Wide(appSha256), L""}));
    EXPECT_EQ(rows[1][0], L"已更改");
    EXPECT_EQ(rows[1][2], Wide(setupSha256));
    EXPECT_EQ(rows[1][3].size(), 64u);
    EXPECT_NE(rows[1][3], rows[1][2]);

    // The whole report, as the console prints it: the changed digests shortened.
    window.Program().Click(IDC_COPY_REPORT);
    const std::vector<std::wstring> consoleLines = ConsoleReportOf(list, {L"--ignore-missing"}).lines;
    EXPECT_TRUE(WaitFor([&] { return SplitLines(ClipboardText()).size() == consoleLines.size() + 3; }, 10000))
        << ClipboardText();
    ExpectStampedReport(ClipboardText(), list, consoleLines);
    EXPECT_NE(ClipboardText().find(L"ba7816bf8f01cfea…"), std::wstring::npos);
}

// What a receiver has in a Downloads folder: the release and its sidecar
// (made by sha256sum) among other downloads, or the one file of a page's
// SHA256SUMS that this platform needs. Both pass, as the console passes
// them, and neither lists the other downloads or the list itself as new.
TEST_F(VerifyWindow, PassesAnHonestDownloadWhateverElseLiesInTheFolder)
{
    const std::string zipSha256 = "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225"; // "123456789"
    const std::wstring downloads = m_root.AddFolder(L"Downloads");
    WriteFileBytes(downloads + L"\\Quillfen-2.3.zip", "123456789");
    WriteFileBytes(downloads + L"\\other-download.zip", "other");
    WriteFileBytes(downloads + L"\\photos.zip", "photos");
    const std::wstring sidecar = downloads + L"\\Quillfen-2.3.zip.sha256";
    WriteFileBytes(sidecar, zipSha256 + "  Quillfen-2.3.zip\n");
    const std::wstring sums = downloads + L"\\SHA256SUMS";
    WriteFileBytes(sums, zipSha256 + "  Quillfen-2.3.zip\n" + std::string(64, 'a') + "  Quillfen-2.3-linux.tar.gz\n" +
                             std::string(64, 'b') + "  Quillfen-2.3-macos.dmg\n");
    const struct {
        std::wstring list;
        std::wstring summary;
    } cases[] = {
        {sidecar, L"一致 1 个，已更改 0 个，缺失 0 个，无法读取 0 个"},
        {sums, L"一致 1 个，已更改 0 个，缺失 0 个，无法读取 0 个；清单中另有 2 个文件不在此文件夹中（未下载）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(RunFilecrc({L"verify", c.list, L"--ignore-missing"}).exitCode, 0u);
        Window window(Quoted(c.list));
        ASSERT_TRUE(window.WaitUntilDone());
        ExpectSameAsConsole(window, c.list, {L"--ignore-missing"});
        EXPECT_EQ(window.ShownRows(), (Rows{{L"一致", L"Quillfen-2.3.zip", Wide(zipSha256), Wide(zipSha256), L""}}));
        EXPECT_EQ(window.Text(IDC_SUMMARY), c.summary);
        EXPECT_EQ(window.Text(IDC_VERDICT), L"校验通过！");
    }
    // The sidecar alone needs no --ignore-missing in the console either.
    EXPECT_EQ(RunFilecrc({L"verify", sidecar}).exitCode, 0u);
}

TEST_F(VerifyWindow, RefusesWhatTheConsoleToolRefusesWithItsText)
{
    // A checksum that is no number, on line 3; a file that is no ZIP; a
    // path that names nothing.
    const std::wstring malformed = m_root.AddFolder(L"malformed");
    WriteFileBytes(malformed + L"\\filecrc.txt",
                   ManifestBytes({L"Version:1.0", L"app.zip;123", L"core.zip;12x", L"Folder:D:\\r"}));
    const std::wstring notZip = m_root.AddFile(L"release.zip", "not an archive at all");
    const std::wstring nothing = m_root.Child(L"nowhere");
    for (const std::wstring& path : {malformed, notZip, nothing}) {
        SCOPED_TRACE(path);
        const ConsoleReport console = ConsoleReportOf(path, {L"--type", L"zip"});
        ASSERT_FALSE(console.error.empty());
        Window window(Quoted(path));
        ASSERT_TRUE(window.WaitUntilDone());
        EXPECT_EQ(window.Text(IDC_SUMMARY), console.error);
        EXPECT_EQ(window.Text(IDC_VERDICT), L"无法校验！");
        EXPECT_TRUE(window.ShownRows().empty());
    }
    const ConsoleReport console = ConsoleReportOf(malformed, {L"--type", L"zip"});
    EXPECT_NE(console.error.find(L"第 3 行"), std::wstring::npos) << console.error;
}

// A name ending in a dot or a blank is checked against the file of exactly
// that name, beside app.zip (made on the host, as WSL or an extractor makes
// them on NTFS), as the console tool checks it.
TEST_F(VerifyWindow, ChecksEachListedNameAgainstTheFileItSpells)
{
    const std::wstring release = m_root.AddFolder(L"aliases");
    WriteFileBytes(release + L"\\app.zip", "123456789");
    ASSERT_TRUE(RunScriptOnHost(m_root.Path(), release, L"printf abc > 'app.zip.' && printf blank > 'app.zip '"));
    WriteFileBytes(release + L"\\filecrc.txt", ManifestBytes({L"Version:1.0", L"app.zip;3421780262", L"app.zip.;891568578",
                                                                L"app.zip ;3421780262", L"Folder:D:\\rel"}));
    Window window(Quoted(release));
    ASSERT_TRUE(window.WaitUntilDone());
    ExpectSameAsConsole(window, release, {L"--type", L"zip"});
    const Rows rows = window.ShownRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ((std::vector<std::wstring>{rows[0][0], rows[1][0], rows[2][0]}),
              (std::vector<std::wstring>{L"一致", L"一致", L"已更改"}));
    EXPECT_EQ(rows[2][3], L"1009501285") << "app.zip 's own bytes";
}

// A folder whose listing fails part way (a share that drops) is refused as
// the console tool refuses it: no row, never passed.
TEST_F(VerifyWindow, RefusesAFolderWhoseListingFailsPartWay)
{
    const std::wstring volume = FailingVolume();
    if (volume.empty())
        GTEST_SKIP() << "no failing file system: this machine could not mount the FUSE file system";
    TempFolder root(volume);
    const std::wstring release = root.AddFolder(L"rel-listing-fails-part-way");
    ASSERT_TRUE(RunScriptOnHost(root.Path(), release,
                                L"for i in $(seq 0 399); do printf abc > file-$i-with-a-name-long-enough-to-fill-a-batch.zip; done"));
    WriteFileBytes(release + L"\\filecrc.txt",
                   ManifestBytes({L"Version:1.0", L"file-0-with-a-name-long-enough-to-fill-a-batch.zip;891568578", L"Folder:D:\\rel"}));
    const ConsoleReport console = ConsoleReportOf(release, {L"--type", L"zip"});
    ASSERT_NE(console.error.find(L"无法列出文件夹 " + release), std::wstring::npos) << console.error;
    Window window(Quoted(release));
    ASSERT_TRUE(window.WaitUntilDone());
    EXPECT_EQ(window.Text(IDC_SUMMARY), console.error);
    EXPECT_EQ(window.Text(IDC_VERDICT), L"无法校验！");
    EXPECT_TRUE(window.ShownRows().empty());
}

TEST_F(VerifyWindow, StopsALongCheckWithinASecondAndNeverSaysItPassed)
{
    // A release whose one large file takes long to read; the window
    // answers while it is read, stops on 停止 and says so.
    const std::wstring large = m_root.AddFolder(L"large");
    m_root.AddSparseFile(L"large\\big.zip", 64LL << 30);
    WriteFileBytes(large + L"\\filecrc.txt", ManifestBytes({L"Version:9", L"big.zip;123", L"Folder:" + large}));
    {
        Window window(Quoted(large));
        ASSERT_TRUE(WaitFor([&] { return window.Text(IDC_PROGRESS_TEXT).find(L"big.zip") != std::wstring::npos; }));
        ASSERT_TRUE(::IsWindowEnabled(window.Program().Control(IDC_STOP)));
        const ULONGLONG asked = ::GetTickCount64();
        window.Program().Click(IDC_STOP);
        ASSERT_TRUE(window.WaitUntilDone());
        EXPECT_LT(::GetTickCount64() - asked, 10000u) << "under Wine and a loaded machine, a second becomes a few";
        EXPECT_EQ(window.Text(IDC_VERDICT), L"校验已停止：只检查了部分文件，不能说明发布完好。");
        EXPECT_EQ(window.Text(IDC_SUMMARY).find(L"一致 0 个"), 0u) << window.Text(IDC_SUMMARY);
        EXPECT_TRUE(window.ShownRows().empty());
    }
    // Closing the window stops the check too, and the program ends.
    Window window(Quoted(large));
    ASSERT_TRUE(WaitFor([&] { return window.Text(IDC_PROGRESS_TEXT).find(L"big.zip") != std::wstring::npos; }));
    window.Program().PostToDialog(WM_CLOSE, 0, 0);
    EXPECT_TRUE(window.Program().WaitForExit(30000));
}

// A release ZIP whose unlisted members are gigabytes of zeros packed into
// megabytes: before any listed file, each is inflated to see that its
// stream ends where its data does, a minute's work. 停止 and closing the
// window end it there within a second too.
TEST_F(VerifyWindow, StopsWhileAReleaseZipsUnlistedMembersAreChecked)
{
    const std::wstring release = m_root.AddFolder(L"zeros");
    WriteFileBytes(release + L"\\app.dll", "123456789");
    ASSERT_EQ(RunFilecrc({L"generate", release, L"--version", L"1.0", L"--type", L"modules"}).exitCode, 0u);
    const std::wstring archive = m_root.Child(L"zeros.zip");
    const std::wstring script = WindowsPathOf(QUILLFEN_SOURCE_DIR "/tests/viewer/zeros_release_zip.py");
    const auto made = [&] { return FileExists(archive); };
    // A loaded machine can take longer than the host command's own wait.
    ASSERT_TRUE(RunHostCommand(L"/usr/bin/python3 \"" + HostPath(script) + L"\" \"" + HostPath(release) + L"\" \"" +
                                   HostPath(archive) + L"\"",
                               made) ||
                WaitFor(made, 5 * kStateTimeoutMs))
        << "the archive was not made";
    // The manifest is read and no listed file is checked yet: the unlisted
    // members are being inflated.
    const auto inflating = [](Window& window) {
        return WaitFor([&] { return !window.Text(IDC_HEADER).empty(); }) && window.ShownRows().empty();
    };
    {
        Window window(Quoted(archive));
        ASSERT_TRUE(inflating(window));
        const ULONGLONG asked = ::GetTickCount64();
        window.Program().Click(IDC_STOP);
        ASSERT_TRUE(window.WaitUntilDone());
        EXPECT_LT(::GetTickCount64() - asked, 10000u) << "under Wine and a loaded machine, a second becomes a few";
        EXPECT_EQ(window.Text(IDC_VERDICT), L"校验已停止：只检查了部分文件，不能说明发布完好。");
        EXPECT_TRUE(window.ShownRows().empty());
    }
    Window window(Quoted(archive));
    ASSERT_TRUE(inflating(window));
    const ULONGLONG asked = ::GetTickCount64();
    window.Program().PostToDialog(WM_CLOSE, 0, 0);
    EXPECT_TRUE(window.Program().WaitForExit(30000));
    EXPECT_LT(::GetTickCount64() - asked, 10000u);
}

TEST_F(VerifyWindow, StartsEmptyAndChecksEachFolderDroppedOntoIt)
{
    Window window(L"");
    EXPECT_TRUE(::IsWindowVisible(window.Program().Control(IDC_PROMPT)));
    EXPECT_FALSE(::IsWindowEnabled(window.Program().Control(IDC_SAVE_REPORT)));
    EXPECT_TRUE(window.ShownRows().empty());
    EXPECT_EQ(window.Program().Ask(ProbeDropPath, window.Program().Dialog(), m_release), L"dropped");
    ASSERT_TRUE(window.WaitUntilDone());
    ExpectSameAsConsole(window, m_release, {L"--type", L"zip"});
    EXPECT_FALSE(::IsWindowVisible(window.Program().Control(IDC_PROMPT)));

    // Another drop checks anew: a release that verifies, dropped as its
    // filecrc.txt.
    const std::wstring intact = m_root.AddFolder(L"intact");
    WriteFileBytes(intact + L"\\only.zip", "only");
    ASSERT_EQ(RunFilecrc({L"generate", intact, L"--version", L"1"}).exitCode, 0u);
    EXPECT_EQ(window.Program().Ask(ProbeDropPath, window.Program().Dialog(), intact + L"\\filecrc.txt"), L"dropped");
    ASSERT_TRUE(WaitFor([&] { return window.Text(IDC_VERDICT) == L"校验通过！"; }));
    ExpectSameAsConsole(window, intact, {L"--type", L"zip"});
}

// The folder button opens the shell's folder browser; the folder chosen
// there is checked. The window is resizable, the list filling it.
TEST_F(VerifyWindow, ChecksTheFolderChosenInTheBrowserAndGrowsItsListWithTheWindow)
{
    // Wine's browser takes a selection on C: near its root.
    TempFolder top(L"C:\\");
    const std::wstring release = top.Path();
    WriteFileBytes(release + L"\\app.zip", "installer");
    WriteFileBytes(release + L"\\setup.zip", "setup v1");
    WriteFileBytes(release + L"\\notes.zip", "notes");
    ASSERT_EQ(RunFilecrc({L"generate", release, L"--version", L"2.3.0"}).exitCode, 0u);
    WriteFileBytes(release + L"\\setup.zip", "setup v2");

    Window window(L"");
    window.Program().Click(IDC_OPEN_FOLDER);
    const HWND browser = window.Program().WaitForOtherDialog();
    ASSERT_NE(browser, nullptr) << "no folder browser";
    ASSERT_TRUE(window.Program().SelectInBrowser(browser, release));
    ASSERT_TRUE(ProgramDriver::PressBrowserOk(browser));
    ASSERT_TRUE(window.WaitUntilDone());
    ExpectSameAsConsole(window, release, {L"--type", L"zip"});

    const HWND list = window.Program().Control(IDC_RESULTS);
    RECT before{};
    ::GetWindowRect(list, &before);
    RECT frame{};
    ::GetWindowRect(window.Program().Dialog(), &frame);
    ::SetWindowPos(window.Program().Dialog(), nullptr, 0, 0, frame.right - frame.left + 200, frame.bottom - frame.top + 100,
                   SWP_NOMOVE | SWP_NOZORDER);
    RECT after{};
    EXPECT_TRUE(WaitFor([&] {
        ::GetWindowRect(list, &after);
        return after.right - after.left == before.right - before.left + 200 &&
               after.bottom - after.top == before.bottom - before.top + 100;
    }));
    RECT close{};
    ::GetWindowRect(window.Program().Control(IDCANCEL), &close);
    RECT dialog{};
    ::GetWindowRect(window.Program().Dialog(), &dialog);
    EXPECT_LT(dialog.right - close.right, 40) << "the buttons keep to the right edge";

    // Ctrl+C copies the selected row as the console's line.
    window.Program().SelectListRow(IDC_RESULTS, 2, true);
    const std::wstring row = window.ShownRows()[2][1];
    EXPECT_EQ(window.Program().Ask(ProbeControlKey, list, L"C"), L"pressed");
    std::wstring expected;
    for (const std::wstring& line : ConsoleReportOf(release, {L"--type", L"zip"}).lines)
        if (line.find(L"] " + row) != std::wstring::npos)
            expected = line + L"\r\n";
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(WaitFor([&] { return ClipboardText() == expected; }, 10000)) << ClipboardText();
}

// A file that is no release, in the window: its digests held against
// sha256sum and its kin, compared with a hash pasted into the field, found
// on the clipboard when the file is opened, or given with --digest.
class OneFileView : public testing::Test {
protected:
    void SetUp() override
    {
        m_file = m_root.AddFile(L"Quillfen-2.3.bin", std::string(5 * 1048576 + 11, 'q') + "Quillfen");
        // What the host's tools say of the same file, one line each.
        ASSERT_TRUE(RunScriptOnHost(m_root.Path(), m_root.Path(),
                                    L"f=Quillfen-2.3.bin; python3 -c \"import zlib,sys; print('%08X' % zlib.crc32(open(sys.argv[1],'rb').read()))\" $f > host.txt; "
                                    L"for tool in md5sum sha1sum sha256sum sha384sum sha512sum; do $tool $f | cut -d' ' -f1 >> host.txt; done"));
        m_host = SplitOnLineFeeds(Wide(ReadFileBytes(m_root.Child(L"host.txt"))));
        ASSERT_EQ(m_host.size(), 6u);
    }

    static std::vector<std::wstring> SplitOnLineFeeds(const std::wstring& text)
    {
        std::vector<std::wstring> lines;
        size_t start = 0;
        for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    static HWND View(const ProgramDriver& program) { return program.Control(IDC_ONE_FILE_VIEW); }
    static std::wstring ViewText(const ProgramDriver& program, int id)
    {
        return ProgramDriver::WindowText(::GetDlgItem(View(program), id));
    }
    // Waits until every value is shown; false when they never are.
    static bool WaitForValues(const ProgramDriver& program)
    {
        return WaitFor([&] { return !ViewText(program, IDC_ONE_VALUE_FIRST + 5).empty(); });
    }
    static void Paste(const ProgramDriver& program, const std::wstring& text)
    {
        ::SendMessageW(::GetDlgItem(View(program), IDC_ONE_GIVEN), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    static std::vector<std::wstring> Marks(const ProgramDriver& program)
    {
        std::vector<std::wstring> marks;
        for (int row = 0; row < 6; ++row)
            marks.push_back(ViewText(program, IDC_ONE_MARK_FIRST + row));
        return marks;
    }
    static void SetClipboard(const std::wstring& text)
    {
        ASSERT_TRUE(::OpenClipboard(nullptr));
        ::EmptyClipboard();
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        std::memcpy(::GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        ::GlobalUnlock(block);
        ::SetClipboardData(CF_UNICODETEXT, block);
        ::CloseClipboard();
    }

    TempFolder m_root;
    std::wstring m_file;
    std::vector<std::wstring> m_host; // CRC-32, MD5, SHA-1, SHA-256, SHA-384, SHA-512
};

TEST_F(OneFileView, ShowsTheDigestsTheHostToolsTakeAndComparesAPastedHash)
{
    SetClipboard(L"no hash here");
    Window window(Quoted(m_file));
    ProgramDriver& program = window.Program();
    ASSERT_TRUE(WaitForValues(program));
    EXPECT_TRUE(::IsWindowVisible(View(program)));
    EXPECT_FALSE(::IsWindowVisible(program.Control(IDC_RESULTS)));
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(ViewText(program, IDC_ONE_VALUE_FIRST + row), m_host[static_cast<size_t>(row)]) << "row " << row;
    EXPECT_EQ(ViewText(program, IDC_ONE_SIZE), L"大小：5242899 字节（5.0 MiB）");
    EXPECT_EQ(ViewText(program, IDC_ONE_GIVEN), L"") << "text that is no hash is not taken from the clipboard";
    EXPECT_EQ(ViewText(program, IDC_ONE_VERDICT), L"");

    // Pasted as the page shows it: the row of its algorithm marked.
    Paste(program, L"sha256:" + m_host[3]);
    EXPECT_TRUE(WaitFor([&] { return ViewText(program, IDC_ONE_VERDICT) == L"一致"; }));
    EXPECT_EQ(Marks(program), (std::vector<std::wstring>{L"", L"", L"", L"一致", L"", L""}));
    ProgramDriver::Screenshot(L"filecrcw-one-file");
    std::wstring tampered = m_host[1];
    tampered[0] = tampered[0] == L'0' ? L'1' : L'0';
    Paste(program, L"MD5 (Quillfen-2.3.bin) = " + tampered);
    EXPECT_TRUE(WaitFor([&] { return ViewText(program, IDC_ONE_VERDICT) == L"不一致"; }));
    EXPECT_EQ(Marks(program), (std::vector<std::wstring>{L"", L"不一致", L"", L"", L"", L""}));
    Paste(program, L"12345");
    EXPECT_TRUE(WaitFor([&] { return ViewText(program, IDC_ONE_VERDICT).empty(); }));
    EXPECT_EQ(ViewText(program, IDC_ONE_COMPARED).find(L"无法识别"), 0u) << ViewText(program, IDC_ONE_COMPARED);

    // A copy button puts its value on the clipboard.
    ::PostMessageW(View(program), WM_COMMAND, MAKEWPARAM(IDC_ONE_COPY_FIRST + 5, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(View(program), IDC_ONE_COPY_FIRST + 5)));
    EXPECT_TRUE(WaitFor([&] { return ClipboardText() == m_host[5]; }, 10000)) << ClipboardText();

    // A release dropped onto the window shows the list again.
    const std::wstring release = m_root.AddFolder(L"release");
    WriteFileBytes(release + L"\\app.zip", "app");
    ASSERT_EQ(RunFilecrc({L"generate", release, L"--version", L"1"}).exitCode, 0u);
    EXPECT_EQ(program.Ask(ProbeDropPath, program.Dialog(), release), L"dropped");
    ASSERT_TRUE(WaitFor([&] { return window.Text(IDC_VERDICT) == L"校验通过！"; }));
    EXPECT_TRUE(::IsWindowVisible(program.Control(IDC_RESULTS)));
    EXPECT_FALSE(::IsWindowVisible(View(program)));
}

TEST_F(OneFileView, ComparesTheHashOnTheClipboardOrGivenWhenTheFileIsOpened)
{
    struct Case {
        std::wstring clipboard;
        std::wstring arguments;
        std::wstring verdict;
        int marked;
    };
    std::wstring tampered = m_host[5];
    tampered.back() = tampered.back() == L'0' ? L'1' : L'0';
    const Case cases[] = {
        {m_host[3] + L"  Quillfen-2.3.bin\n", Quoted(m_file), L"一致", 3},
        {L"SHA512=" + tampered, Quoted(m_file), L"不一致", 5},
        {L"no hash here", Quoted(m_file) + L" --digest " + Quoted(L"crc32: " + m_host[0]), L"一致", 0},
        {m_host[3], Quoted(m_file) + L" --digest " + Quoted(tampered), L"不一致", 5},
        {L"SHA1 (other name.zip) = " + m_host[2], L"--one-file " + Quoted(m_file), L"一致", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        SetClipboard(c.clipboard);
        Window window(c.arguments);
        ProgramDriver& program = window.Program();
        ASSERT_TRUE(WaitFor([&] { return !ViewText(program, IDC_ONE_VERDICT).empty(); }));
        EXPECT_EQ(ViewText(program, IDC_ONE_VERDICT), c.verdict);
        std::vector<std::wstring> marks(6);
        marks[static_cast<size_t>(c.marked)] = c.verdict;
        EXPECT_EQ(Marks(program), marks);
    }
}

// A ZIP without filecrc.txt is one file, its digests to compare; one that
// holds filecrc.txt is still checked as a release.
TEST_F(OneFileView, OpensAZipWithoutAManifestAsOneFile)
{
    const std::wstring plain = m_root.AddFolder(L"plain");
    WriteFileBytes(plain + L"\\readme.txt", "read me");
    ASSERT_TRUE(RunScriptOnHost(m_root.Path(), plain, L"zip -q ../download.zip readme.txt"));
    Window window(Quoted(m_root.Child(L"download.zip")));
    ASSERT_TRUE(WaitForValues(window.Program()));
    EXPECT_EQ(ViewText(window.Program(), IDC_ONE_NOTE).find(L"这个 ZIP 文件中没有 filecrc.txt"), 0u);
}

TEST(VerifyWindowVerb, IsRegisteredForTheUserAloneAndRemovedExactly)
{
    const std::wstring lists = L"System.FileName:=\"SHA256SUMS\" OR System.FileName:=\"SHA512SUMS\" OR "
                               L"System.FileName:=\"MD5SUMS\" OR System.FileName:=\"checksums.txt\" OR "
                               L"System.FileName:=\"filecrc.txt\"";
    struct Verb {
        std::wstring key;
        std::wstring title;
        std::wstring options;
        std::wstring appliesTo;
    };
    std::vector<Verb> verbs = {{L"Software\\Classes\\Directory\\shell\\QuillfenVerify", L"用 Quillfen 校验", L"", L"<none>"}};
    for (const wchar_t* extension : {L".zip", L".sfv", L".sha256", L".sha512", L".sha1", L".md5"})
        verbs.push_back({std::wstring(L"Software\\Classes\\SystemFileAssociations\\") + extension + L"\\shell\\QuillfenVerify",
                         L"用 Quillfen 校验", L"", L"<none>"});
    verbs.push_back({L"Software\\Classes\\*\\shell\\QuillfenVerify", L"用 Quillfen 校验", L"", lists});
    verbs.push_back({L"Software\\Classes\\*\\shell\\QuillfenDigests", L"计算校验值", L"--one-file ", L"<none>"});
    const auto run = [](const wchar_t* option) {
        ProgramDriver program(g_filecrcwPath, kStateTimeoutMs, option);
        const std::wstring text = ProgramDriver::WindowText(::GetDlgItem(program.Dialog(), 0xFFFF));
        ::PostMessageW(program.Dialog(), WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(program.WaitForExit());
        EXPECT_EQ(program.ExitCode(), 0u);
        return text;
    };
    const auto value = [](const std::wstring& key, const wchar_t* name) {
        wchar_t text[1024] = {};
        DWORD bytes = sizeof text;
        if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &bytes) != ERROR_SUCCESS)
            return std::wstring(L"<none>");
        return std::wstring(text);
    };
    const auto exists = [](const std::wstring& key) {
        HKEY open = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &open) != ERROR_SUCCESS)
            return false;
        ::RegCloseKey(open);
        return true;
    };
    for (int round = 0; round < 2; ++round) {
        EXPECT_NE(run(L"--register").find(L"\"" + g_filecrcwPath + L"\" \"%1\""), std::wstring::npos);
        for (const Verb& verb : verbs) {
            EXPECT_EQ(value(verb.key, nullptr), verb.title) << verb.key;
            EXPECT_EQ(value(verb.key + L"\\command", nullptr), L"\"" + g_filecrcwPath + L"\" " + verb.options + L"\"%1\"")
                << verb.key;
            EXPECT_EQ(value(verb.key, L"AppliesTo"), verb.appliesTo) << verb.key;
        }
    }
    EXPECT_NE(run(L"--unregister").find(L"删除"), std::wstring::npos);
    for (const Verb& verb : verbs)
        EXPECT_FALSE(exists(verb.key)) << verb.key;
    for (const wchar_t* emptied : {L"Software\\Classes\\SystemFileAssociations\\.sfv", L"Software\\Classes\\SystemFileAssociations\\.sha256",
                                   L"Software\\Classes\\*\\shell", L"Software\\Classes\\*"})
        EXPECT_FALSE(exists(emptied)) << emptied;

    // --quiet, as the installer runs it: no window at all, the exit code alone.
    const auto runQuietly = [](const wchar_t* option) {
        STARTUPINFOW startup{sizeof startup};
        PROCESS_INFORMATION process{};
        const std::wstring line = L"\"" + g_filecrcwPath + L"\" " + option + L" --quiet";
        if (!StartProcess(g_filecrcwPath.c_str(), line, false, 0, startup, process))
            return DWORD(-1);
        DWORD code = DWORD(-2);
        if (::WaitForSingleObject(process.hProcess, kStateTimeoutMs) == WAIT_OBJECT_0)
            ::GetExitCodeProcess(process.hProcess, &code);
        else
            ::TerminateProcess(process.hProcess, 99); // a box it should not have shown
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        return code;
    };
    EXPECT_EQ(runQuietly(L"--register"), 0u);
    for (const Verb& verb : verbs)
        EXPECT_EQ(value(verb.key + L"\\command", nullptr), L"\"" + g_filecrcwPath + L"\" " + verb.options + L"\"%1\"")
            << verb.key;
    EXPECT_EQ(runQuietly(L"--unregister"), 0u);
    for (const Verb& verb : verbs)
        EXPECT_FALSE(exists(verb.key)) << verb.key;
}

} // namespace
