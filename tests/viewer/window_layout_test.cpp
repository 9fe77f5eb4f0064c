// filecrcw.exe's window as it draws and fits, driven from outside: after
// each resize (to the smallest size, a large one, a move to a monitor of
// another DPI) every control in its place and on the screen as it paints
// itself; columns as wide as what they hold, the last filling the list and
// taking what the window gains; the whole text of a cut cell in a tip;
// names in natural order; F5; the shortcut menu's copies.
#include "filecrc_runner.h"
#include "probe_protocol.h"
#include "program_driver.h"
#include "temp_folder.h"
#include "viewer_window.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <numeric>
#include <string>
#include <vector>

namespace {

const int kControls[] = {IDC_OPEN_FOLDER, IDC_OPEN_FILE,   IDC_MANIFEST,    IDC_HEADER,  IDC_SIGNATURE,
                         IDC_RESULTS,     IDC_PROGRESS,    IDC_PROGRESS_TEXT, IDC_SUMMARY, IDC_VERDICT,
                         IDC_PROBLEMS_ONLY, IDC_COPY_REPORT, IDC_SAVE_REPORT, IDC_STOP,  IDCANCEL};

// A name far wider than its column can be at the window's sizes.
const std::wstring kLongName = L"一个名字很长很长的发布文件，长得在窗口里无论如何都放不下，只能截断显示，"
                               L"要看全名就得把鼠标停在上面看提示，或者复制文件名.zip";

RECT ScreenRect(HWND window)
{
    RECT place{};
    ::GetWindowRect(window, &place);
    return place;
}

RECT ClientOnScreen(HWND window)
{
    RECT client{};
    ::GetClientRect(window, &client);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

// Every control shown, inside the client area, apart from the others, and
// on the screen as it paints itself now (the list's header too).
void ExpectLaidOutAndDrawn(ProgramDriver& program)
{
    const RECT client = ClientOnScreen(program.Dialog());
    std::vector<RECT> places;
    for (int id : kControls) {
        SCOPED_TRACE(id);
        const HWND control = program.Control(id);
        EXPECT_TRUE(::IsWindowVisible(control));
        const RECT place = ScreenRect(control);
        EXPECT_TRUE(place.left >= client.left && place.top >= client.top && place.right <= client.right &&
                    place.bottom <= client.bottom)
            << place.left << "," << place.top << "," << place.right << "," << place.bottom;
        EXPECT_GT(place.right - place.left, 0);
        for (size_t other = 0; other < places.size(); ++other) {
            RECT overlap{};
            EXPECT_FALSE(::IntersectRect(&overlap, &place, &places[other])) << "overlaps control " << kControls[other];
        }
        places.push_back(place);
    }
    // The list view (which Wine prints only in part) shows its rows; its
    // header, and every other control, exactly as they paint themselves.
    std::wstring ink;
    const auto listShowsRows = [&] {
        ink = program.Ask(ProbeInkPixels, program.Control(IDC_RESULTS));
        return !ink.empty() && std::iswdigit(ink[0]) && std::stoul(ink) >= 100;
    };
    EXPECT_TRUE(WaitFor(listShowsRows, 20000)) << "the list shows " << ink << " pixels besides its background";
    std::vector<HWND> windows;
    for (int id : kControls)
        if (id != IDC_RESULTS)
            windows.push_back(program.Control(id));
    windows.push_back(reinterpret_cast<HWND>(::SendMessageW(program.Control(IDC_RESULTS), LVM_GETHEADER, 0, 0)));
    for (HWND window : windows) {
        std::wstring answer;
        EXPECT_TRUE(WaitFor([&] { return (answer = program.Ask(ProbeDrawnAsPainted, window)) == L"same"; }, 20000))
            << "control " << ::GetDlgCtrlID(window) << ": " << answer;
    }
}

// The window at the screen's top left (what lies beyond the screen is not
// drawn), `width` by `height` as far as the screen allows.
void Resize(ProgramDriver& program, int width, int height)
{
    width = std::min(width, ::GetSystemMetrics(SM_CXSCREEN));
    height = std::min(height, ::GetSystemMetrics(SM_CYSCREEN));
    ::SetWindowPos(program.Dialog(), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A stamped release, changed since: f2.zip changed, f3.zip gone; its names
// sort differently by their digits and by their characters.
class WindowLayout : public testing::Test {
protected:
    void SetUp() override
    {
        m_release = m_root.AddFolder(L"发布 2.3");
        for (const wchar_t* name : {L"f10.zip", L"f2.zip", L"f1.zip", L"f3.zip"})
            WriteFileBytes(m_release + L"\\" + name, Utf8(name));
        WriteFileBytes(m_release + L"\\" + kLongName, "long");
        ASSERT_EQ(RunFilecrc({L"generate", m_release, L"--version", L"2.3.0"}).exitCode, 0u);
        WriteFileBytes(m_release + L"\\f2.zip", "changed");
        ::DeleteFileW((m_release + L"\\f3.zip").c_str());
    }

    // The row of `name`, as the list shows it now.
    static int RowOf(Window& window, const std::wstring& name)
    {
        const Rows rows = window.ShownRows();
        for (size_t at = 0; at < rows.size(); ++at)
            if (rows[at][1] == name)
                return static_cast<int>(at);
        return -1;
    }

    TempFolder m_root;
    std::wstring m_release;
};

TEST_F(WindowLayout, DrawsEveryControlWholeAfterEachResize)
{
    Window window(Quoted(m_release));
    ASSERT_TRUE(window.WaitUntilDone());
    ProgramDriver& program = window.Program();
    const RECT start = ScreenRect(program.Dialog());
    const int width = start.right - start.left;
    const int height = start.bottom - start.top;
    const int wide = std::min(width + 400, ::GetSystemMetrics(SM_CXSCREEN));

    Resize(program, width + 400, height + 250);
    ASSERT_TRUE(WaitFor([&] { return ScreenRect(program.Dialog()).right == wide; }));
    EXPECT_GT(wide, width + 200);
    ExpectLaidOutAndDrawn(program);
    ProgramDriver::Screenshot(L"filecrcw-large");

    // Asked for less than the least it takes, it keeps to that least,
    // smaller than it starts.
    Resize(program, width / 3, height / 3);
    EXPECT_TRUE(WaitFor([&] { return ScreenRect(program.Dialog()).right < width; }));
    const RECT least = ScreenRect(program.Dialog());
    EXPECT_GT(least.right - least.left, width / 3);
    EXPECT_GT(least.bottom - least.top, height / 3);
    ExpectLaidOutAndDrawn(program);
    ProgramDriver::Screenshot(L"filecrcw-smallest");

    // Back to the start, each control drawn anew over its other self.
    Resize(program, width, height);
    ASSERT_TRUE(WaitFor([&] { return ScreenRect(program.Dialog()).right == width; }));
    ExpectLaidOutAndDrawn(program);
}

TEST_F(WindowLayout, DrawsThePromptAnewAsTheEmptyWindowChangesItsWidth)
{
    Window window(L"");
    ProgramDriver& program = window.Program();
    const RECT start = ScreenRect(program.Dialog());
    const HWND prompt = program.Control(IDC_PROMPT);
    for (int wider : {120, 60, -60, 0}) {
        Resize(program, start.right - start.left + wider, start.bottom - start.top);
        std::wstring answer;
        EXPECT_TRUE(WaitFor([&] { return (answer = program.Ask(ProbeDrawnAsPainted, prompt)) == L"same"; }, 20000))
            << wider << ": " << answer;
    }
}

// The system's WM_DPICHANGED on a move to a monitor of 144 DPI: the window
// takes the size suggested, its controls half as large again and all in
// their places; back at 96 DPI, as they were.
TEST_F(WindowLayout, ScalesItsLayoutWhenMovedToAMonitorOfAnotherDpi)
{
    Window window(Quoted(m_release));
    ASSERT_TRUE(window.WaitUntilDone());
    ProgramDriver& program = window.Program();
    // A size whose half as large again fits the screen, whatever size the
    // window opened with.
    const int width = ::GetSystemMetrics(SM_CXSCREEN) * 2 / 3;
    const int height = ::GetSystemMetrics(SM_CYSCREEN) * 2 / 3;
    Resize(program, width, height);
    ASSERT_TRUE(WaitFor([&] {
        const RECT now = ScreenRect(program.Dialog());
        return now.left == 0 && now.right <= width && now.bottom <= height;
    }));
    const RECT start = ScreenRect(program.Dialog());
    const RECT close = ScreenRect(program.Control(IDCANCEL));
    const RECT larger{0, 0, (start.right - start.left) * 3 / 2, (start.bottom - start.top) * 3 / 2};
    ASSERT_LE(larger.right, ::GetSystemMetrics(SM_CXSCREEN));
    ASSERT_LE(larger.bottom, ::GetSystemMetrics(SM_CYSCREEN));
    program.SendDpiChanged(144, larger);
    ASSERT_TRUE(WaitFor([&] { return ScreenRect(program.Dialog()).right == larger.right; }));
    const RECT scaled = ScreenRect(program.Control(IDCANCEL));
    EXPECT_NEAR(scaled.bottom - scaled.top, (close.bottom - close.top) * 3 / 2, 2);
    EXPECT_NEAR(scaled.right - scaled.left, (close.right - close.left) * 3 / 2, 2);
    ExpectLaidOutAndDrawn(program);

    program.SendDpiChanged(96, start);
    ASSERT_TRUE(WaitFor([&] { return ScreenRect(program.Dialog()).right == start.right; }));
    const RECT again = ScreenRect(program.Control(IDCANCEL));
    EXPECT_EQ(again.bottom - again.top, close.bottom - close.top);
    ExpectLaidOutAndDrawn(program);
}

TEST_F(WindowLayout, SizesColumnsToWhatTheyHoldAndTheLastFillsTheList)
{
    Window window(Quoted(m_release));
    ASSERT_TRUE(window.WaitUntilDone());
    ProgramDriver& program = window.Program();
    const HWND list = program.Control(IDC_RESULTS);
    const auto listWidth = [&] {
        RECT client{};
        ::GetClientRect(list, &client);
        return static_cast<int>(client.right);
    };
    const std::vector<int> widths = program.ListColumnWidths(IDC_RESULTS);
    ASSERT_EQ(widths.size(), 5u) << "no column past 说明";
    EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), listWidth()) << "说明 fills the list, no more";

    // Each verdict's word whole, whichever rows there are; the checksums
    // and notes whole.
    const int icon = ::GetSystemMetrics(SM_CXSMICON);
    for (const wchar_t* word : {L"一致", L"已更改", L"缺失", L"无法读取", L"新增", L"格式错误"})
        EXPECT_GE(widths[0], program.ListStringWidth(IDC_RESULTS, word) + icon + 8) << word;
    for (const std::vector<std::wstring>& row : window.ShownRows())
        for (int column = 2; column < kColumns; ++column)
            EXPECT_GE(widths[column], program.ListStringWidth(IDC_RESULTS, row[column]) + 8) << row[column];
    // The name too wide for the list is cut, keeping a quarter of it; 说明,
    // with nothing to say here, keeps its title.
    EXPECT_LT(widths[1], program.ListStringWidth(IDC_RESULTS, kLongName));
    EXPECT_GE(widths[1], listWidth() / 4);
    EXPECT_GE(widths[4], program.ListStringWidth(IDC_RESULTS, L"说明"));

    // A wider window widens 说明 alone.
    const RECT frame = ScreenRect(program.Dialog());
    Resize(program, frame.right - frame.left + 200, frame.bottom - frame.top);
    std::vector<int> wider;
    EXPECT_TRUE(WaitFor([&] {
        wider = program.ListColumnWidths(IDC_RESULTS);
        return wider.size() == 5 && wider[4] == widths[4] + 200;
    })) << (wider.size() == 5 ? wider[4] : -1);
    EXPECT_EQ(std::vector<int>(wider.begin(), wider.begin() + 4), std::vector<int>(widths.begin(), widths.begin() + 4));

    // The cut name whole in a tip over its cell.
    const int row = RowOf(window, kLongName);
    ASSERT_GE(row, 0);
    const RECT cell = program.ListCellRect(IDC_RESULTS, row, 1);
    POINT at{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    ::SetCursorPos(at.x, at.y);
    ::ScreenToClient(list, &at);
    ::PostMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    const HWND tip = program.WaitForWindowOfClass(L"tooltips_class32", true, 20000);
    ASSERT_NE(tip, nullptr) << "no tip over the cut name";
    EXPECT_EQ(ProgramDriver::WindowText(tip), kLongName);
    ::SetCursorPos(0, 0);
}

TEST_F(WindowLayout, OrdersNamesByTheirNumbersAndChecksAgainOnF5)
{
    Window window(Quoted(m_release));
    ASSERT_TRUE(window.WaitUntilDone());
    ProgramDriver& program = window.Program();
    program.ClickListHeader(IDC_RESULTS, 1);
    ASSERT_TRUE(WaitFor([&] { return window.ShownRows().front()[1] == L"f1.zip"; }));
    std::vector<std::wstring> names;
    for (const std::vector<std::wstring>& row : window.ShownRows())
        names.push_back(row[1]);
    EXPECT_EQ(std::vector<std::wstring>(names.begin(), names.begin() + 4),
              (std::vector<std::wstring>{L"f1.zip", L"f2.zip", L"f3.zip", L"f10.zip"}));

    // Mended, the release checked again with F5 passes, wherever the focus is.
    WriteFileBytes(m_release + L"\\f2.zip", "f2.zip");
    WriteFileBytes(m_release + L"\\f3.zip", "f3.zip");
    program.PressKey(VK_F5, program.Control(IDC_COPY_REPORT));
    EXPECT_TRUE(WaitFor([&] { return window.Text(IDC_VERDICT) == L"校验通过！"; })) << window.Text(IDC_VERDICT);
    EXPECT_TRUE(window.WaitUntilDone());
    EXPECT_EQ(window.ShownRows().size(), 5u);
}

// The shortcut menu of a row, opened from the keyboard and chosen by its
// items' letters: the row as the console's line, then its name alone.
TEST_F(WindowLayout, CopiesARowOrItsNameFromTheShortcutMenu)
{
    Window window(Quoted(m_release));
    ASSERT_TRUE(window.WaitUntilDone());
    ProgramDriver& program = window.Program();
    const int row = RowOf(window, L"f2.zip");
    ASSERT_GE(row, 0);
    program.SelectListRow(IDC_RESULTS, row, true);
    std::wstring line;
    for (const std::wstring& text : SplitLines(RunFilecrc({L"verify", m_release, L"--type", L"zip"}).out))
        if (text.find(L"] f2.zip") != std::wstring::npos)
            line = text + L"\r\n";
    ASSERT_FALSE(line.empty());
    const auto choose = [&](wchar_t letter) {
        program.PostToDialog(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(program.Control(IDC_RESULTS)), -1);
        const HWND menu = program.WaitForWindowOfClass(L"#32768", false);
        ASSERT_NE(menu, nullptr) << "no shortcut menu";
        ::PostMessageW(menu, WM_CHAR, letter, 1);
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(menu) || !::IsWindowVisible(menu); }));
    };
    choose(L'c');
    EXPECT_TRUE(WaitFor([&] { return ClipboardText() == line; }, 10000)) << ClipboardText();
    choose(L'n');
    EXPECT_TRUE(WaitFor([&] { return ClipboardText() == L"f2.zip"; }, 10000)) << ClipboardText();
}

} // namespace
