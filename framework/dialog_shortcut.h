// CDialogShortcut: a key that gives a modal dialog a command wherever the
// focus is in it, as an accelerator does in a window with a loop of its own.
// The dialog's loop shows each message to the thread's message filter
// first: the filter takes the key there and posts the command.
#pragma once

#include <windows.h>

class CDialogShortcut {
public:
    CDialogShortcut() = default;
    ~CDialogShortcut();
    CDialogShortcut(const CDialogShortcut&) = delete;
    CDialogShortcut& operator=(const CDialogShortcut&) = delete;

    // `key` pressed alone (no Ctrl, Alt or Shift) in `dialog` or any of its
    // controls becomes WM_COMMAND `command`. One shortcut a thread.
    void Attach(HWND dialog, UINT key, UINT command);

private:
    static LRESULT CALLBACK Filter(int code, WPARAM wParam, LPARAM lParam);

    HHOOK m_hook = nullptr;
    HWND m_dialog = nullptr;
    UINT m_key = 0;
    UINT m_command = 0;
};
