#include "program_driver.h"

#include "probe_protocol.h"
#include "start_process.h"
#include "temp_folder.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstdlib>

#include <stdexcept>

namespace {

// How long a read of the program's windows waits for the program to answer.
// Where 32-bit programs run emulated, a busy program may take minutes.
constexpr DWORD kAnswerTimeoutMs = 5 * 60 * 1000;

template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs)
{
    const ULONGLONG until = ::GetTickCount64() + timeoutMs;
    do {
        if (condition())
            return true;
        ::Sleep(20);
    } while (::GetTickCount64() < until);
    return condition();
}

// A block of memory in another process, released when done.
class RemoteMemory {
public:
    RemoteMemory(HANDLE process, size_t size)
        : m_process(process),
          m_address(static_cast<BYTE*>(::VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)))
    {
        if (m_address == nullptr)
            throw std::runtime_error("cannot allocate memory in the program");
    }
    ~RemoteMemory() { ::VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE); }
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;

    BYTE* At(size_t offset = 0) const { return m_address + offset; }
    LPARAM Param(size_t offset = 0) const { return reinterpret_cast<LPARAM>(At(offset)); }
    void Write(const void* data, size_t size, size_t offset = 0) const
    {
        if (!::WriteProcessMemory(m_process, At(offset), data, size, nullptr))
            throw std::runtime_error("cannot write the program's memory");
    }
    void Read(void* data, size_t size, size_t offset = 0) const
    {
        if (!::ReadProcessMemory(m_process, At(offset), data, size, nullptr))
            throw std::runtime_error("cannot read the program's memory");
    }

private:
    HANDLE m_process;
    BYTE* m_address;
};

HWND BrowserTree(HWND browser)
{
    return ::FindWindowExW(browser, nullptr, L"SysTreeView32", nullptr);
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

} // namespace

void ProgramDriver::Screenshot(const std::wstring& name)
{
    const char* folder = std::getenv("QUILLFEN_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0')
        return;
    ::Sleep(300); // let the windows finish painting
    const std::wstring path = std::wstring(folder, folder + strlen(folder)) + L"/" + name + L".png";
    const std::wstring windowsPath = WindowsPathOf(std::string(path.begin(), path.end()).c_str());
    ::DeleteFileW(windowsPath.c_str());
    // The file appears before it is fully written: done once it ends with
    // the PNG's closing chunk.
    RunHostCommand(L"/usr/bin/import -window root " + path, [&] {
        const std::string bytes = ReadFileBytes(windowsPath);
        return bytes.size() >= 12 && bytes.compare(bytes.size() - 8, 8, "IEND\xAE\x42\x60\x82") == 0;
    });
}

std::wstring ProgramDriver::WindowText(HWND window)
{
    // A program that is still busy (or that the system counts as hung after
    // a long command) does not answer at once: ask again until it does.
    wchar_t text[4096] = {};
    WaitFor(
        [&] {
            DWORD_PTR length = 0;
            return ::SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 1000,
                                         &length) != 0 ||
                   !::IsWindow(window);
        },
        kAnswerTimeoutMs);
    return text;
}

ProgramDriver::ProgramDriver(const std::wstring& exe, DWORD startTimeoutMs, const std::wstring& arguments)
{
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!StartProcess(exe.c_str(), commandLine, false, 0, startup, m_process))
        throw std::runtime_error("cannot start the program, error " + std::to_string(::GetLastError()));
    WaitFor(
        [&] {
            for (HWND window : TopLevelWindows())
                if (::IsWindowVisible(window) && ClassOf(window) == L"#32770" && ::GetWindow(window, GW_OWNER) == nullptr) {
                    m_dialog = window;
                    return true;
                }
            return false;
        },
        startTimeoutMs);
    if (m_dialog == nullptr)
        throw std::runtime_error("the main dialog did not appear");
}

ProgramDriver::~ProgramDriver()
{
    if (m_hook)
        ::UnhookWindowsHookEx(m_hook);
    if (!WaitForExit(0)) {
        ::TerminateProcess(m_process.hProcess, 1);
        ::WaitForSingleObject(m_process.hProcess, 5000);
    }
    ::CloseHandle(m_process.hThread);
    ::CloseHandle(m_process.hProcess);
}

std::vector<HWND> ProgramDriver::TopLevelWindows() const
{
    std::vector<HWND> windows;
    ::EnumThreadWindows(
        m_process.dwThreadId,
        [](HWND window, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

void ProgramDriver::SetText(int id, const std::wstring& text) const
{
    ::SendMessageW(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool ProgramDriver::WaitForText(int id, const std::wstring& text, DWORD timeoutMs) const
{
    return WaitFor([&] { return Text(id) == text; }, timeoutMs);
}

bool ProgramDriver::IsChecked(int id) const
{
    return ::SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool ProgramDriver::Choose(int id, DWORD timeoutMs) const
{
    Click(id);
    return WaitFor([&] { return IsChecked(id); }, timeoutMs);
}

HWND ProgramDriver::Focus() const
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(m_process.dwThreadId, &info);
    return info.hwndFocus;
}

void ProgramDriver::Click(int id) const
{
    ::PostMessageW(Control(id), BM_CLICK, 0, 0);
}

void ProgramDriver::PressKey(UINT key, HWND target) const
{
    HWND window = target ? target : Focus();
    ::PostMessageW(window, WM_KEYDOWN, key, 1);
    ::PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

void ProgramDriver::PostToDialog(UINT message, WPARAM wParam, LPARAM lParam) const
{
    ::PostMessageW(m_dialog, message, wParam, lParam);
}

MessageBoxSeen ProgramDriver::WaitForMessageBox(DWORD timeoutMs) const
{
    MessageBoxSeen box;
    WaitFor(
        [&] {
            for (HWND window : TopLevelWindows())
                if (window != m_dialog && ::IsWindowVisible(window) && ClassOf(window) == L"#32770" &&
                    ::GetDlgItem(window, 0xFFFF) != nullptr) {
                    box.hwnd = window;
                    return true;
                }
            return false;
        },
        timeoutMs);
    if (box.hwnd) {
        box.text = WindowText(::GetDlgItem(box.hwnd, 0xFFFF));
        box.caption = WindowText(box.hwnd);
        box.owner = ::GetWindow(box.hwnd, GW_OWNER);
        box.icon = Ask(ProbeMessageBoxIcon, box.hwnd);
    }
    return box;
}

void ProgramDriver::Dismiss(const MessageBoxSeen& box) const
{
    ::PostMessageW(box.hwnd, WM_COMMAND, IDOK, 0);
    WaitUntilClosed(box.hwnd);
}

std::vector<std::wstring> ProgramDriver::DismissBoxesAsTheyCome(DWORD firstMs, DWORD quietMs) const
{
    std::vector<std::wstring> texts;
    for (MessageBoxSeen box = WaitForMessageBox(firstMs); box.hwnd; box = WaitForMessageBox(quietMs)) {
        texts.push_back(box.text);
        Dismiss(box);
        // The command is under way: the program's thread takes the question
        // in the loop of the next box it opens, or in its own loop once the
        // command is done. No dialog of its own open then: none is to come.
        // (A program the probe cannot enter gets the quiet wait.)
        if (Ask(ProbeOtherDialogs, m_dialog) == L"0")
            break;
    }
    return texts;
}

std::vector<std::wstring> ProgramDriver::DismissMessageBoxes(DWORD quietMs) const
{
    return DismissBoxesAsTheyCome(kStateTimeoutMs, quietMs);
}

std::vector<std::wstring> ProgramDriver::DismissAnyMessageBoxes(DWORD quietMs) const
{
    return DismissBoxesAsTheyCome(quietMs, quietMs);
}

bool ProgramDriver::SelectInBrowser(HWND browser, const std::wstring& folder) const
{
    const HWND tree = BrowserTree(browser);
    const LRESULT before = ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    const size_t size = (folder.size() + 1) * sizeof(wchar_t);
    RemoteMemory path(m_process.hProcess, size);
    path.Write(folder.c_str(), size);
    ::SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, path.Param());
    return ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) != before;
}

bool ProgramDriver::SelectBrowserTreeItem(HWND browser, const std::wstring& text) const
{
    const HWND tree = BrowserTree(browser);
    constexpr int kTextLength = 260;
    RemoteMemory block(m_process.hProcess, sizeof(TVITEMW) + kTextLength * sizeof(wchar_t));
    const auto textOf = [&](LPARAM item) {
        TVITEMW query{};
        query.mask = TVIF_TEXT;
        query.hItem = reinterpret_cast<HTREEITEM>(item);
        query.pszText = reinterpret_cast<wchar_t*>(block.At(sizeof(TVITEMW)));
        query.cchTextMax = kTextLength;
        block.Write(&query, sizeof query);
        wchar_t found[kTextLength] = {};
        if (::SendMessageW(tree, TVM_GETITEMW, 0, block.Param()))
            block.Read(found, sizeof found - sizeof(wchar_t), sizeof(TVITEMW));
        return std::wstring(found);
    };
    const LRESULT root = ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    std::vector<LRESULT> items = {root};
    ::SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, root);
    for (LRESULT child = ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, root); child;
         child = ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, child))
        items.push_back(child);
    for (LRESULT item : items)
        if (textOf(item) == text)
            return ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, item) != 0;
    return false;
}

bool ProgramDriver::PressBrowserOk(HWND browser)
{
    const HWND ok = ::GetDlgItem(browser, IDOK);
    if (!::IsWindowEnabled(ok))
        return false;
    ::PostMessageW(ok, BM_CLICK, 0, 0);
    return true;
}

bool ProgramDriver::WaitUntilClosed(HWND window, DWORD timeoutMs)
{
    return WaitFor([&] { return !::IsWindow(window); }, timeoutMs);
}

HWND ProgramDriver::WaitForOtherDialog(DWORD timeoutMs) const
{
    HWND found = nullptr;
    WaitFor(
        [&] {
            for (HWND window : TopLevelWindows())
                if (window != m_dialog && ::IsWindowVisible(window) && ClassOf(window) == L"#32770" &&
                    ::GetDlgItem(window, 0xFFFF) == nullptr) {
                    found = window;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

bool ProgramDriver::WaitForExit(DWORD timeoutMs) const
{
    return ::WaitForSingleObject(m_process.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

std::wstring ProgramDriver::Ask(WPARAM question, HWND about, const std::wstring& given) const
{
    if (m_hook == nullptr) {
        BOOL programIs32Bit = FALSE, selfIs32Bit = FALSE;
        ::IsWow64Process(m_process.hProcess, &programIs32Bit);
        ::IsWow64Process(::GetCurrentProcess(), &selfIs32Bit);
        if (programIs32Bit != selfIs32Bit)
            return L"<probe cannot enter a program of another bitness>";
        HMODULE probe = ::LoadLibraryW(L"quillfen_probe.dll");
        auto hook = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(probe, "ProbeHook")));
        if (hook == nullptr)
            return L"<probe not found>";
        m_hook = ::SetWindowsHookExW(WH_GETMESSAGE, hook, probe, m_process.dwThreadId);
        if (m_hook == nullptr)
            return L"<probe not hooked>";
    }
    HANDLE block = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(ProbeAnswer), QUILLFEN_PROBE_BLOCK);
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, QUILLFEN_PROBE_EVENT);
    std::wstring answer = L"<no answer>";
    if (!given.empty()) {
        auto* view = static_cast<ProbeAnswer*>(::MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, sizeof(ProbeAnswer)));
        given.copy(view->text, std::min<size_t>(given.size(), 8191));
        view->text[std::min<size_t>(given.size(), 8191)] = L'\0';
        ::UnmapViewOfFile(view);
    }
    const UINT message = ::RegisterWindowMessageW(QUILLFEN_PROBE_MESSAGE);
    // Posted to the program's thread, the question is seen by whichever
    // message loop runs there, a modal box's included.
    // A program that has ended answers nothing: no wait for it then.
    const HANDLE answeredOrEnded[] = {event, m_process.hProcess};
    if (::PostThreadMessageW(m_process.dwThreadId, message, question, reinterpret_cast<LPARAM>(about)) &&
        ::WaitForMultipleObjects(2, answeredOrEnded, FALSE, kAnswerTimeoutMs) == WAIT_OBJECT_0) {
        auto* view = static_cast<ProbeAnswer*>(::MapViewOfFile(block, FILE_MAP_READ, 0, 0, sizeof(ProbeAnswer)));
        answer = view->text;
        ::UnmapViewOfFile(view);
    }
    ::CloseHandle(event);
    ::CloseHandle(block);
    return answer;
}

DWORD ProgramDriver::ExitCode() const
{
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(m_process.hProcess, &code);
    return code;
}

std::vector<std::vector<std::wstring>> ProgramDriver::ListRows(int id, int columns) const
{
    const HWND list = Control(id);
    constexpr int kTextLength = 4096;
    RemoteMemory memory(m_process.hProcess, sizeof(LVITEMW) + kTextLength * sizeof(wchar_t));
    std::vector<std::vector<std::wstring>> rows;
    DWORD_PTR count = 0;
    ::SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, kAnswerTimeoutMs, &count);
    for (int item = 0; item < static_cast<int>(count); ++item) {
        std::vector<std::wstring> row;
        for (int column = 0; column < columns; ++column) {
            LVITEMW get{};
            get.iSubItem = column;
            get.pszText = reinterpret_cast<wchar_t*>(memory.At(sizeof(LVITEMW)));
            get.cchTextMax = kTextLength;
            memory.Write(&get, sizeof get);
            DWORD_PTR length = 0;
            ::SendMessageTimeoutW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), memory.Param(), SMTO_NORMAL,
                                  kAnswerTimeoutMs, &length);
            std::wstring text(static_cast<size_t>(length), L'\0');
            if (length > 0)
                memory.Read(text.data(), length * sizeof(wchar_t), sizeof(LVITEMW));
            row.push_back(text);
        }
        rows.push_back(row);
    }
    return rows;
}

void ProgramDriver::SelectListRow(int id, int item, bool alone) const
{
    RemoteMemory memory(m_process.hProcess, sizeof(LVITEMW));
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    if (alone) {
        memory.Write(&state, sizeof state);
        ::SendMessageW(Control(id), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), memory.Param());
    }
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    memory.Write(&state, sizeof state);
    ::SendMessageW(Control(id), LVM_SETITEMSTATE, static_cast<WPARAM>(item), memory.Param());
}

void ProgramDriver::ClickListHeader(int id, int column) const
{
    // A click on the header itself: it tells the list view, which tells its
    // dialog, all within the program.
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(Control(id), LVM_GETHEADER, 0, 0));
    RemoteMemory memory(m_process.hProcess, sizeof(RECT));
    ::SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), memory.Param());
    RECT place{};
    memory.Read(&place, sizeof place);
    const LPARAM at = MAKELPARAM((place.left + place.right) / 2, (place.top + place.bottom) / 2);
    ::PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(header, WM_LBUTTONUP, 0, at);
}

std::vector<int> ProgramDriver::ListColumnWidths(int id) const
{
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(Control(id), LVM_GETHEADER, 0, 0));
    const int count = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    std::vector<int> widths;
    for (int column = 0; column < count; ++column)
        widths.push_back(static_cast<int>(::SendMessageW(Control(id), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0)));
    return widths;
}

int ProgramDriver::ListStringWidth(int id, const std::wstring& text) const
{
    const size_t size = (text.size() + 1) * sizeof(wchar_t);
    RemoteMemory memory(m_process.hProcess, size);
    memory.Write(text.c_str(), size);
    return static_cast<int>(::SendMessageW(Control(id), LVM_GETSTRINGWIDTHW, 0, memory.Param()));
}

RECT ProgramDriver::ListCellRect(int id, int item, int column) const
{
    RemoteMemory memory(m_process.hProcess, sizeof(RECT));
    RECT cell{LVIR_LABEL, column, 0, 0};
    memory.Write(&cell, sizeof cell);
    ::SendMessageW(Control(id), LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), memory.Param());
    memory.Read(&cell, sizeof cell);
    ::MapWindowPoints(Control(id), nullptr, reinterpret_cast<POINT*>(&cell), 2);
    return cell;
}

HWND ProgramDriver::WaitForWindowOfClass(const wchar_t* name, bool withText, DWORD timeoutMs) const
{
    HWND found = nullptr;
    WaitFor(
        [&] {
            for (HWND window : TopLevelWindows())
                if (::IsWindowVisible(window) && ClassOf(window) == name && (!withText || !WindowText(window).empty())) {
                    found = window;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

void ProgramDriver::SendDpiChanged(int dpi, const RECT& suggested) const
{
    RemoteMemory memory(m_process.hProcess, sizeof(RECT));
    memory.Write(&suggested, sizeof suggested);
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(m_dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), memory.Param(), SMTO_NORMAL, kAnswerTimeoutMs,
                          &result);
}
