// Drives the real Quillfen.exe from outside, as a user would: finds its
// windows, types into its controls, presses its buttons and reads the
// message boxes it shows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct MessageBoxSeen {
    HWND hwnd = nullptr;
    std::wstring text;
    std::wstring caption;
    std::wstring icon; // as the probe names it
    HWND owner = nullptr;
};

// How long the driver waits, unless told otherwise, for a state that must
// come: a window, a box, a close, an exit. Waits end as soon as it holds.
constexpr DWORD kStateTimeoutMs = 60000;

class ProgramDriver {
public:
    // Starts `exe` (with `arguments`, already quoted) and waits up to
    // `startTimeoutMs` for its main dialog.
    explicit ProgramDriver(const std::wstring& exe, DWORD startTimeoutMs = kStateTimeoutMs,
                           const std::wstring& arguments = std::wstring());
    ~ProgramDriver(); // ends the program if it still runs

    ProgramDriver(const ProgramDriver&) = delete;
    ProgramDriver& operator=(const ProgramDriver&) = delete;

    HWND Dialog() const { return m_dialog; }
    HWND Control(int id) const { return ::GetDlgItem(m_dialog, id); }
    std::wstring Text(int id) const { return WindowText(Control(id)); }
    // Waits until control `id` shows `text`; false when it never does.
    bool WaitForText(int id, const std::wstring& text, DWORD timeoutMs = kStateTimeoutMs) const;
    void SetText(int id, const std::wstring& text) const;
    bool IsChecked(int id) const;
    // Clicks radio button `id` and waits until it is checked (the click is
    // posted: a message sent meanwhile may overtake it); false when it never is.
    bool Choose(int id, DWORD timeoutMs = kStateTimeoutMs) const;
    // The window that has the keyboard focus in the program.
    HWND Focus() const;

    // A click, posted: the program may open a modal box in response.
    void Click(int id) const;
    // A key press posted to the window with the focus (or to `target`).
    void PressKey(UINT key, HWND target = nullptr) const;
    void PostToDialog(UINT message, WPARAM wParam, LPARAM lParam) const;

    // Waits for a message box of the program; hwnd is null after the timeout.
    MessageBoxSeen WaitForMessageBox(DWORD timeoutMs = kStateTimeoutMs) const;
    // Dismisses every box in turn and returns their texts: waits as long as
    // a box may take for the first; after each, until the program is back
    // in its own loop with no box open (or, where the probe cannot enter the
    // program, until none comes for `quietMs`).
    std::vector<std::wstring> DismissMessageBoxes(DWORD quietMs = 1500) const;
    // The same where no box need come at all: no wait is longer than `quietMs`.
    std::vector<std::wstring> DismissAnyMessageBoxes(DWORD quietMs = 1500) const;
    void Dismiss(const MessageBoxSeen& box) const;
    // Another dialog window of the program that is no message box: the
    // About box, the folder browser. Null after the timeout.
    HWND WaitForOtherDialog(DWORD timeoutMs = kStateTimeoutMs) const;
    // In the program's folder browser: selects `folder` as the browser's own
    // BFFM_SETSELECTIONW does, with the path placed in the program's memory;
    // false when the browser did not take it.
    bool SelectInBrowser(HWND browser, const std::wstring& folder) const;
    // Selects the item of the browser's tree, at its top or one level below,
    // whose text is `text`; false when there is none. Both place their data
    // in the program's memory, laid out for a program of this bitness.
    bool SelectBrowserTreeItem(HWND browser, const std::wstring& text) const;
    // Presses the browser's OK button; false when it is disabled.
    static bool PressBrowserOk(HWND browser);
    // Waits for a window to go; false when it is still there.
    static bool WaitUntilClosed(HWND window, DWORD timeoutMs = kStateTimeoutMs);

    // Waits for the process to end; false when it still runs.
    bool WaitForExit(DWORD timeoutMs = kStateTimeoutMs) const;
    // The process's exit code once it has ended.
    DWORD ExitCode() const;

    // A list view's rows as it shows them, each its columns' texts, read
    // through memory placed in the program (laid out for a program of this
    // bitness).
    std::vector<std::vector<std::wstring>> ListRows(int id, int columns) const;
    // Selects the list view's row `item` (alone, when `alone`).
    void SelectListRow(int id, int item, bool alone) const;
    // Clicks the header of the list view's column `column` (posted).
    void ClickListHeader(int id, int column) const;
    // The widths of the list view's columns, as many as its header has.
    std::vector<int> ListColumnWidths(int id) const;
    // How wide `text` is in the list view's font.
    int ListStringWidth(int id, const std::wstring& text) const;
    // A cell's place on the screen (the first column's: its label's).
    RECT ListCellRect(int id, int item, int column) const;
    // A visible top-level window of the program of window class `name`
    // (a shortcut menu's "#32768", "tooltips_class32"), whose text is not
    // empty when `withText`; null after the timeout.
    HWND WaitForWindowOfClass(const wchar_t* name, bool withText, DWORD timeoutMs = kStateTimeoutMs) const;
    // Sends WM_DPICHANGED as the system does when the window moves to a
    // monitor of `dpi`, with the size it suggests (in the program's memory).
    void SendDpiChanged(int dpi, const RECT& suggested) const;

    // Asks the probe loaded into the program (see probe_protocol.h). The
    // probe is built for this process's bitness: a program of the other
    // bitness cannot load it, and the answer then says so.
    std::wstring Ask(WPARAM question, HWND about, const std::wstring& given = std::wstring()) const;

    static std::wstring WindowText(HWND window);
    // Saves the screen as NAME.png in the folder QUILLFEN_SCREENSHOTS names,
    // when it names one.
    static void Screenshot(const std::wstring& name);

private:
    std::vector<HWND> TopLevelWindows() const;
    std::vector<std::wstring> DismissBoxesAsTheyCome(DWORD firstMs, DWORD quietMs) const;

    PROCESS_INFORMATION m_process{};
    HWND m_dialog = nullptr;
    mutable HHOOK m_hook = nullptr;
};
