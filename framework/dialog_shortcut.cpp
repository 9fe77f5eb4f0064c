#include "framework/dialog_shortcut.h"

namespace {

thread_local CDialogShortcut* t_shortcut = nullptr;

bool Pressed(int key)
{
    return ::GetKeyState(key) < 0;
}

} // namespace

CDialogShortcut::~CDialogShortcut()
{
    if (m_hook)
        ::UnhookWindowsHookEx(m_hook);
    if (t_shortcut == this)
        t_shortcut = nullptr;
}

void CDialogShortcut::Attach(HWND dialog, UINT key, UINT command)
{
    m_dialog = dialog;
    m_key = key;
    m_command = command;
    t_shortcut = this;
    if (m_hook == nullptr)
        m_hook = ::SetWindowsHookExW(WH_MSGFILTER, &CDialogShortcut::Filter, nullptr, ::GetCurrentThreadId());
}

LRESULT CALLBACK CDialogShortcut::Filter(int code, WPARAM wParam, LPARAM lParam)
{
    const CDialogShortcut* self = t_shortcut;
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (self && code == MSGF_DIALOGBOX && message->message == WM_KEYDOWN && message->wParam == self->m_key &&
        (message->hwnd == self->m_dialog || ::IsChild(self->m_dialog, message->hwnd)) && !Pressed(VK_CONTROL) &&
        !Pressed(VK_MENU) && !Pressed(VK_SHIFT)) {
        // As a menu item gives it: the framework's ON_COMMAND.
        ::PostMessageW(self->m_dialog, WM_COMMAND, MAKEWPARAM(self->m_command, 0), 0);
        return TRUE;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
