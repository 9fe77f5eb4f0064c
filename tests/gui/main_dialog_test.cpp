// The main dialog, driven from outside through its window messages.
#include "gui_test_context.h"
#include "res/resource.h"
#include "temp_folder.h"
#include "filecrc_runner.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

const std::wstring kInitialFolder = L"https://svn.example.com/repos/release/trunk";
using Texts = std::vector<std::wstring>;

TEST(MainDialog, OpensCentredWithItsInitialState)
{
    ProgramDriver program(g_programPath);
    EXPECT_EQ(ProgramDriver::WindowText(program.Dialog()), L"Quillfen");
    EXPECT_EQ(program.Text(IDC_FOLDER), kInitialFolder);
    EXPECT_EQ(program.Text(IDC_VERSION), L"");
    EXPECT_TRUE(program.IsChecked(IDC_TYPE_ZIP));
    EXPECT_FALSE(program.IsChecked(IDC_TYPE_DLLEXE));
    EXPECT_EQ(program.Focus(), program.Control(IDOK));
    EXPECT_EQ(program.Text(IDOK), L"生成CRC文件");
    ProgramDriver::Screenshot(L"main-dialog");

    RECT window{};
    RECT work{};
    ::GetWindowRect(program.Dialog(), &window);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_NEAR((window.left + window.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((window.top + window.bottom) / 2, (work.top + work.bottom) / 2, 1);
}

TEST(MainDialog, EnterWithNoVersionAsksForItAndFocusesTheVersionBox)
{
    ProgramDriver program(g_programPath);
    program.PressKey(VK_RETURN);

    const MessageBoxSeen ask = program.WaitForMessageBox();
    ASSERT_NE(ask.hwnd, nullptr);
    EXPECT_EQ(ask.text, L"请输入软件版本号");
    EXPECT_EQ(ask.caption, L"Quillfen");
    EXPECT_EQ(ask.icon, L"exclamation");
    EXPECT_EQ(ask.owner, program.Dialog());
    EXPECT_FALSE(::IsWindowEnabled(program.Dialog())) << "the box is modal to the dialog";
    program.Dismiss(ask);

    EXPECT_EQ(program.DismissMessageBoxes(), Texts{L"生成失败！"});
    EXPECT_EQ(program.Focus(), program.Control(IDC_VERSION));
    EXPECT_TRUE(::IsWindow(program.Dialog())) << "Enter never closes the dialog";
}

TEST(MainDialog, ShowsTheMessagesOfEachRefusal)
{
    struct Case {
        const wchar_t* version;
        const wchar_t* folder; // null: left at the initial text
        Texts messages;
    };
    const Case cases[] = {
        {L"", L"", {L"请输入软件版本号", L"生成失败！"}},
        {L"1.0", L"", {L"请选择要保存的文件目录！", L"生成失败！"}},
        {L" ", L"", {L"请选择要保存的文件目录！", L"生成失败！"}},
        {L"1.0", nullptr, {L"生成失败！"}},
    };
    ProgramDriver program(g_programPath);
    for (const Case& c : cases) {
        program.SetText(IDC_VERSION, c.version);
        program.SetText(IDC_FOLDER, c.folder ? c.folder : kInitialFolder);
        program.Click(IDOK);
        EXPECT_EQ(program.DismissMessageBoxes(), c.messages) << testing::PrintToString(std::wstring(c.version));
        EXPECT_EQ(program.Text(IDC_VERSION), c.version) << "the controls keep their content";
    }
}

TEST(MainDialog, GeneratesTheManifestForTheChosenKindTwiceInARow)
{
    TempFolder folder;
    folder.AddFile(L"lib.dll", "123456789");
    folder.AddFile(L"setup.exe", "abc");
    folder.AddFile(L"app.zip", "abc");

    ProgramDriver program(g_programPath);
    ASSERT_TRUE(program.Choose(IDC_TYPE_DLLEXE));
    program.SetText(IDC_FOLDER, folder.Path());
    for (const wchar_t* version : {L"5.0.1", L"5.0.2 正式版"}) {
        program.SetText(IDC_VERSION, version);
        program.Click(IDOK);
        const MessageBoxSeen done = program.WaitForMessageBox();
        EXPECT_EQ(done.text, L"生成成功！");
        EXPECT_EQ(done.icon, L"exclamation");
        program.Dismiss(done);
        EXPECT_EQ(ReadFileBytes(folder.Child(L"filecrc.txt")),
                  ManifestBytes({std::wstring(L"Version:") + version, L"lib.dll;3421780262", L"setup.exe;891568578",
                                 L"Folder:" + folder.Path()}));
    }
    EXPECT_TRUE(program.IsChecked(IDC_TYPE_DLLEXE));
    EXPECT_FALSE(program.WaitForExit(0)) << "the dialog stays open";
}

// Presses Generate and expects one box with the stop icon reading `text`,
// captioned and owned as every box, and no result after it; the controls
// keep what they held, and the dialog still answers the next Generate.
void ExpectGenerateStopsWith(const ProgramDriver& program, const std::wstring& text, const wchar_t* screenshot = nullptr)
{
    const std::wstring version = program.Text(IDC_VERSION);
    const std::wstring folder = program.Text(IDC_FOLDER);
    const bool modules = program.IsChecked(IDC_TYPE_DLLEXE);
    program.Click(IDOK);
    const MessageBoxSeen error = program.WaitForMessageBox();
    ASSERT_NE(error.hwnd, nullptr) << "no error box";
    EXPECT_EQ(error.text, text);
    EXPECT_EQ(error.icon, L"stop");
    EXPECT_EQ(error.caption, L"Quillfen");
    EXPECT_EQ(error.owner, program.Dialog());
    if (screenshot)
        ProgramDriver::Screenshot(screenshot);
    program.Dismiss(error);
    EXPECT_EQ(program.DismissAnyMessageBoxes(), Texts{}) << "no result message follows";

    EXPECT_TRUE(::IsWindowEnabled(program.Dialog()));
    EXPECT_EQ(program.Text(IDC_VERSION), version);
    EXPECT_EQ(program.Text(IDC_FOLDER), folder);
    EXPECT_EQ(program.IsChecked(IDC_TYPE_DLLEXE), modules);
    program.SetText(IDC_VERSION, L"");
    program.Click(IDOK);
    EXPECT_EQ(program.DismissMessageBoxes(), (Texts{L"请输入软件版本号", L"生成失败！"})) << "still usable";
}

TEST(MainDialog, ReportsAFullDiskWithTheStopIconAndStaysUsable)
{
    const std::wstring folder = FullVolumeFolder(L"gui");
    if (folder.empty())
        GTEST_SKIP() << "no small volume: this machine refused the tmpfs mount";

    ProgramDriver program(g_programPath);
    program.SetText(IDC_VERSION, L"1.0");
    program.SetText(IDC_FOLDER, folder);
    ExpectGenerateStopsWith(program, L"访问 " + folder + L"\\filecrc.txt 时磁盘已满。", L"disk-full");
    RemoveTree(folder);
}

TEST(MainDialog, ReportsAReadErrorNamingTheFileAndKeepsTheLinesBeforeIt)
{
    // On the test file system, a file named "unreadable" fails every read.
    const std::wstring volume = FailingVolume();
    if (volume.empty())
        GTEST_SKIP() << "no failing file system: this machine could not mount the FUSE file system";
    TempFolder folder(volume);
    folder.AddFile(L"a.dll", "abc");
    const std::wstring failing = folder.AddFile(L"b-unreadable.exe", "abc");
    folder.AddFile(L"c.dll", "abc");

    ProgramDriver program(g_programPath);
    ASSERT_TRUE(program.Choose(IDC_TYPE_DLLEXE));
    program.SetText(IDC_VERSION, L"3.1");
    program.SetText(IDC_FOLDER, folder.Path());
    ExpectGenerateStopsWith(program, L"访问 " + failing + L" 时遇到硬件 I/O 错误。");
    EXPECT_EQ(ReadFileBytes(folder.Child(L"filecrc.txt")), ManifestBytes({L"Version:3.1", L"a.dll;891568578"}))
        << "byte order mark, version line and the lines before; no folder line";
    EXPECT_TRUE(IsWritable(failing)) << "the program does not keep the failing file open";
    EXPECT_TRUE(IsWritable(folder.Child(L"filecrc.txt"))) << "the program does not keep the manifest open";
}

TEST(MainDialog, EndsAScanThatCannotStartOrFailsPartWayAsAFailedReadEnds)
{
    // On the test file system, a folder named "unlistable" cannot be listed,
    // and one named "listing-fails-part-way" fails after the first batch of
    // its names: neither was listed, and neither is ever 生成成功！.
    const std::wstring volume = FailingVolume();
    if (volume.empty())
        GTEST_SKIP() << "no failing file system: this machine could not mount the FUSE file system";
    TempFolder root(volume);
    const std::string older = ManifestBytes({L"Version:1.0", L"Folder:D:\\rel"});
    const UnlistableFolder unlistable(root.Child(L"rel-unlistable"), {{L"filecrc.txt", older}, {L"a.zip", "abc"}});
    const std::wstring partWay = root.AddFolder(L"rel-listing-fails-part-way");
    ASSERT_TRUE(RunScriptOnHost(root.Path(), partWay,
                                L"for i in $(seq 100 499); do printf abc > file-$i-with-a-name-long-enough-to-fill-a-batch.zip; done"));
    struct Case {
        std::wstring folder;
        std::wstring text;
        size_t entriesAtLeast; // the lines written before the listing failed
    };
    const Case cases[] = {{unlistable.Path(), L"对 " + unlistable.Path() + L" 的访问被拒绝。", 0},
                          {partWay, L"访问 " + partWay + L" 时遇到硬件 I/O 错误。", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.folder.size()));
        ProgramDriver program(g_programPath);
        program.SetText(IDC_VERSION, L"2.0");
        program.SetText(IDC_FOLDER, c.folder);
        ExpectGenerateStopsWith(program, c.text);
        // As far as it was written: the version line and the entries before
        // the failure, and no folder line.
        const std::string written = ReadFileBytes(c.folder + L"\\filecrc.txt");
        const std::string start = ManifestBytes({L"Version:2.0"});
        EXPECT_EQ(written.compare(0, start.size(), start), 0);
        EXPECT_EQ(written.find(Utf16Bytes(L"Folder:")), std::string::npos);
        EXPECT_GE(written.size(), start.size() + c.entriesAtLeast * Utf16Bytes(L"file-100-with-a-name-long-enough-to-fill-a-batch.zip;891568578\r\n").size());
        EXPECT_LT(written.size(), start.size() + 400 * Utf16Bytes(L"file-100-with-a-name-long-enough-to-fill-a-batch.zip;891568578\r\n").size());
    }
}

// A name ending in a dot or a blank is read from the file of that name: the
// path the dialog composes would be taken for app.zip's.
TEST(MainDialog, StampsANameEndingInADotOrBlankWithItsOwnBytes)
{
    TempFolder folder;
    folder.AddFile(L"app.zip", "123456789");
    ASSERT_TRUE(RunScriptOnHost(folder.Path(), folder.Path(), L"printf abc > 'app.zip.' && printf blank > 'app.zip '"));
    ProgramDriver program(g_programPath);
    program.SetText(IDC_VERSION, L"1.0");
    program.SetText(IDC_FOLDER, folder.Path());
    program.Click(IDOK);
    EXPECT_EQ(program.DismissMessageBoxes(), Texts{L"生成成功！"});
    // In the order the folder lists them.
    const std::map<std::wstring, std::wstring> lines = {
        {L"app.zip", L"app.zip;3421780262"}, {L"app.zip.", L"app.zip.;891568578"}, {L"app.zip ", L"app.zip ;1009501285"}};
    std::vector<std::wstring> expected = {L"Version:1.0"};
    WIN32_FIND_DATAW entry{};
    HANDLE search = ::FindFirstFileW((L"\\\\?\\" + folder.Path() + L"\\*").c_str(), &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        if (lines.count(entry.cFileName) != 0)
            expected.push_back(lines.at(entry.cFileName));
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    expected.push_back(L"Folder:" + folder.Path());
    EXPECT_EQ(ReadFileBytes(folder.Child(L"filecrc.txt")), ManifestBytes(expected));
}

TEST(MainDialog, EndsWithoutAMessageByEscCancelOrClose)
{
    enum class Closer { Escape, CancelButton, CloseCommand };
    for (Closer closer : {Closer::Escape, Closer::CancelButton, Closer::CloseCommand}) {
        ProgramDriver program(g_programPath);
        switch (closer) {
        case Closer::Escape:
            program.PressKey(VK_ESCAPE);
            break;
        case Closer::CancelButton:
            program.Click(IDCANCEL);
            break;
        case Closer::CloseCommand:
            program.PostToDialog(WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }
        EXPECT_TRUE(program.WaitForExit()) << static_cast<int>(closer);
    }
    HKEY settings = nullptr;
    EXPECT_NE(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\应用程序向导生成的本地应用程序", 0, KEY_READ, &settings), ERROR_SUCCESS)
        << "the program writes nothing to the registry";
    if (settings)
        ::RegCloseKey(settings);
}

TEST(MainDialog, CaptionsItsBoxesWithTheExecutablesName)
{
    TempFolder folder;
    const std::wstring renamed = folder.Child(L"发布工具.exe");
    ASSERT_TRUE(::CopyFileW(g_programPath.c_str(), renamed.c_str(), FALSE));
    ProgramDriver program(renamed);
    program.Click(IDOK);
    const MessageBoxSeen box = program.WaitForMessageBox();
    EXPECT_EQ(box.caption, L"发布工具");
    program.Dismiss(box);
    program.DismissMessageBoxes();
}

TEST(MainDialog, CancelledBrowseChangesNothing)
{
    ProgramDriver program(g_programPath);
    ASSERT_TRUE(program.Choose(IDC_TYPE_DLLEXE));
    program.SetText(IDC_VERSION, L"7.1");
    program.Click(IDC_BROWSE);
    const HWND browser = program.WaitForOtherDialog();
    ASSERT_NE(browser, nullptr) << "the folder browser did not open";
    EXPECT_EQ(::GetWindow(browser, GW_OWNER), nullptr) << "the browser has no owner";
    EXPECT_TRUE(::IsWindowEnabled(program.Dialog()));
    ::PostMessageW(browser, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(ProgramDriver::WaitUntilClosed(browser));
    EXPECT_EQ(program.DismissAnyMessageBoxes(500), Texts{});

    EXPECT_EQ(program.Text(IDC_FOLDER), kInitialFolder);
    EXPECT_EQ(program.Text(IDC_VERSION), L"7.1");
    EXPECT_TRUE(program.IsChecked(IDC_TYPE_DLLEXE));
}

// Opens the folder browser, lets `choose` pick in it and presses its OK
// button; false when the browser did not open, the choice failed or the
// browser did not close.
bool Browse(const ProgramDriver& program, const std::function<bool(HWND)>& choose)
{
    program.Click(IDC_BROWSE);
    const HWND browser = program.WaitForOtherDialog();
    if (browser == nullptr || !choose(browser) || !ProgramDriver::PressBrowserOk(browser))
        return false;
    return ProgramDriver::WaitUntilClosed(browser);
}

TEST(MainDialog, BrowseFillsTheFolderBoxKeepsTheRestAndTheNextGenerateUsesIt)
{
    // Wine's browser takes a selection on C: but not on Z:.
    TempFolder folder(L"C:\\");
    folder.AddFile(L"lib.dll", "123456789");
    folder.AddFile(L"app.zip", "abc");

    ProgramDriver program(g_programPath);
    ASSERT_TRUE(program.Choose(IDC_TYPE_DLLEXE));
    program.SetText(IDC_VERSION, L"7.1");
    ASSERT_TRUE(Browse(program, [&](HWND browser) { return program.SelectInBrowser(browser, folder.Path()); }));
    EXPECT_TRUE(program.WaitForText(IDC_FOLDER, folder.Path())) << testing::PrintToString(program.Text(IDC_FOLDER));
    EXPECT_EQ(program.Text(IDC_VERSION), L"7.1");
    EXPECT_TRUE(program.IsChecked(IDC_TYPE_DLLEXE));

    program.Click(IDOK);
    EXPECT_EQ(program.DismissMessageBoxes(), Texts{L"生成成功！"});
    EXPECT_EQ(ReadFileBytes(folder.Child(L"filecrc.txt")),
              ManifestBytes({L"Version:7.1", L"lib.dll;3421780262", L"Folder:" + folder.Path()}));
}

TEST(MainDialog, BrowseToADrivesRootKeepsItsBackslashAndAnItemWithoutAPathChangesNothing)
{
    ProgramDriver program(g_programPath);
    ASSERT_TRUE(Browse(program, [&](HWND browser) { return program.SelectInBrowser(browser, L"C:\\"); }));
    EXPECT_TRUE(program.WaitForText(IDC_FOLDER, L"C:\\")) << testing::PrintToString(program.Text(IDC_FOLDER));

    program.Click(IDC_BROWSE);
    const HWND browser = program.WaitForOtherDialog();
    ASSERT_NE(browser, nullptr) << "the folder browser did not open";
    ASSERT_TRUE(program.SelectBrowserTreeItem(browser, L"我的电脑"));
    EXPECT_FALSE(ProgramDriver::PressBrowserOk(browser)) << "the browser offers no OK for an item without a path";
    // Its OK command returns the item all the same.
    ::PostMessageW(browser, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(ProgramDriver::WaitUntilClosed(browser));
    EXPECT_EQ(program.Text(IDC_FOLDER), L"C:\\");
    EXPECT_EQ(program.DismissAnyMessageBoxes(), Texts{}) << "Browse shows no message";
}

} // namespace

namespace {

// A top-level window of any process whose static texts mention `needle`.
HWND WindowMentioning(const std::wstring& needle, DWORD timeoutMs)
{
    struct Search {
        const std::wstring* needle;
        HWND found;
    } search{&needle, nullptr};
    const ULONGLONG until = ::GetTickCount64() + timeoutMs;
    while (search.found == nullptr && ::GetTickCount64() < until) {
        ::EnumWindows(
            [](HWND window, LPARAM context) {
                auto* search = reinterpret_cast<Search*>(context);
                for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
                    if (ProgramDriver::WindowText(child).find(*search->needle) != std::wstring::npos) {
                        search->found = window;
                        return FALSE;
                    }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        ::Sleep(50);
    }
    return search.found;
}

TEST(MainDialog, F1AsksTheHelpEngineForTheHelpFileNamedAfterTheProgram)
{
    ProgramDriver program(g_programPath);
    const UINT keyF1 = 0x004D; // what the system sends a window for the F1 key
    ::PostMessageW(program.Focus(), keyF1, 0, 0);

    // Here the help engine says itself that the file is missing.
    const std::wstring helpFile = g_programPath.substr(0, g_programPath.rfind(L'.')) + L".HLP";
    const HWND engine = WindowMentioning(helpFile, 10000);
    ASSERT_NE(engine, nullptr) << "no help request for " << testing::PrintToString(helpFile);
    DWORD engineProcessId = 0;
    ::GetWindowThreadProcessId(engine, &engineProcessId);
    HANDLE engineProcess = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, engineProcessId);
    ::TerminateProcess(engineProcess, 0);
    ::WaitForSingleObject(engineProcess, 5000);
    ::CloseHandle(engineProcess);
    // Where the engine reports failure instead, the program says so.
    for (const std::wstring& text : program.DismissAnyMessageBoxes(1000))
        EXPECT_EQ(text, L"启动帮助失败。");
}

} // namespace
