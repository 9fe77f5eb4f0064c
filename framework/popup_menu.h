// CPopupMenu: a shortcut menu made for one showing, destroyed with the object.
#pragma once

#include <windows.h>

class CPopupMenu {
public:
    CPopupMenu() : m_menu(::CreatePopupMenu()) {}
    ~CPopupMenu()
    {
        if (m_menu)
            ::DestroyMenu(m_menu);
    }
    CPopupMenu(const CPopupMenu&) = delete;
    CPopupMenu& operator=(const CPopupMenu&) = delete;

    void Append(UINT command, const wchar_t* text, bool enabled = true)
    {
        if (m_menu)
            ::AppendMenuW(m_menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), command, text);
    }
    void AppendSeparator()
    {
        if (m_menu)
            ::AppendMenuW(m_menu, MF_SEPARATOR, 0, nullptr);
    }
    // Shows the menu at `at` (screen co-ordinates) for `owner` until a
    // command is chosen or the menu is dismissed: the command, or 0.
    UINT Track(HWND owner, POINT at) const
    {
        if (m_menu == nullptr)
            return 0;
        return static_cast<UINT>(
            ::TrackPopupMenu(m_menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, owner, nullptr));
    }

private:
    HMENU m_menu;
};
