// Runs inside the program under test (see probe_protocol.h).
#include "probe_protocol.h"

#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace {

std::wstring SystemMenuItems(HWND window)
{
    HMENU menu = ::GetSystemMenu(window, FALSE);
    if (menu == nullptr)
        return L"<no system menu>";
    std::wstring lines;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 255;
        ::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        lines += std::to_wstring(info.wID) + L"|" + std::to_wstring(info.fType) + L"|" + text + L"\n";
    }
    return lines;
}

std::wstring WindowIcons(HWND window)
{
    const auto big = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_BIG, 0));
    const auto small = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
    const HICON own = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
    if (big != nullptr && big == small && big == own)
        return L"same";
    return L"big=" + std::to_wstring(reinterpret_cast<UINT_PTR>(big)) + L" small=" +
           std::to_wstring(reinterpret_cast<UINT_PTR>(small)) + L" own=" + std::to_wstring(reinterpret_cast<UINT_PTR>(own));
}

std::wstring MessageBoxIcon(HWND box)
{
    const auto shown = reinterpret_cast<HICON>(::SendDlgItemMessageW(box, 0x440, STM_GETICON, 0, 0));
    if (shown == nullptr)
        return L"none";
    const struct {
        LPCWSTR id;
        const wchar_t* name;
    } icons[] = {{IDI_HAND, L"stop"}, {IDI_EXCLAMATION, L"exclamation"}, {IDI_ASTERISK, L"information"}, {IDI_QUESTION, L"question"}};
    for (const auto& icon : icons)
        if (::LoadIconW(nullptr, icon.id) == shown)
            return icon.name;
    return L"unknown";
}

// What the tests placed in the block before asking.
std::wstring Given()
{
    std::wstring text;
    HANDLE block = ::OpenFileMappingW(FILE_MAP_READ, FALSE, QUILLFEN_PROBE_BLOCK);
    if (block) {
        auto* given = static_cast<const ProbeAnswer*>(::MapViewOfFile(block, FILE_MAP_READ, 0, 0, sizeof(ProbeAnswer)));
        if (given) {
            text = given->text;
            ::UnmapViewOfFile(given);
        }
        ::CloseHandle(block);
    }
    return text;
}

std::wstring DropPath(HWND window, const std::wstring& path)
{
    const size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
    HGLOBAL drop = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* files = static_cast<DROPFILES*>(::GlobalLock(drop));
    if (!files)
        return L"<no memory>";
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    path.copy(reinterpret_cast<wchar_t*>(files + 1), path.size());
    ::GlobalUnlock(drop);
    ::PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    return L"dropped";
}

std::wstring PressWithControl(HWND window, const std::wstring& key)
{
    if (key.empty())
        return L"<no key>";
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    const BYTE control = keys[VK_CONTROL];
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    const WPARAM code = static_cast<WPARAM>(key[0]);
    ::SendMessageW(window, WM_KEYDOWN, code, 1);
    ::SendMessageW(window, WM_KEYUP, code, 0xC0000001);
    keys[VK_CONTROL] = control;
    ::SetKeyboardState(keys);
    return L"pressed";
}

std::wstring OtherDialogs(HWND dialog)
{
    struct Count {
        HWND dialog;
        int others;
    } count{dialog, 0};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM context) {
            auto* count = reinterpret_cast<Count*>(context);
            wchar_t name[16] = {};
            ::GetClassNameW(window, name, 16);
            if (window != count->dialog && std::wstring(name) == L"#32770")
                ++count->others;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return std::to_wstring(count.others);
}

// A bitmap of 32-bit pixels, top row first, and a memory DC that holds it.
class Picture {
public:
    Picture(HDC screen, int width, int height) : m_dc(::CreateCompatibleDC(screen))
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_pixels = static_cast<const DWORD*>(bits);
        m_old = ::SelectObject(m_dc, m_bitmap);
    }
    ~Picture()
    {
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_dc);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    HDC Dc() const { return m_dc; }
    const DWORD* Pixels() const { return m_pixels; }

private:
    HDC m_dc;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    const DWORD* m_pixels = nullptr;
};

std::wstring DrawnAsPainted(HWND window)
{
    RECT client{};
    ::GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    if (width <= 0 || height <= 0 || !::IsWindowVisible(window))
        return L"<not shown>";
    // What the window shows now in its client area: its pixels as its own
    // DC reads them (the frame a control may have is the system's).
    HDC screen = ::GetDC(window);
    std::wstring answer;
    {
        const Picture shown(screen, width, height);
        const Picture painted(screen, width, height);
        ::BitBlt(shown.Dc(), 0, 0, width, height, screen, 0, 0, SRCCOPY);
        ::PrintWindow(window, painted.Dc(), PW_CLIENTONLY);
        ::GdiFlush();
        // Child windows draw themselves: their places are not compared here.
        std::vector<RECT> children;
        for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            RECT at{};
            if (::IsWindowVisible(child) && ::GetWindowRect(child, &at)) {
                ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&at), 2);
                children.push_back(at);
            }
        }
        size_t differing = 0;
        std::wstring first;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                bool inChild = false;
                for (const RECT& child : children)
                    inChild = inChild || (x >= child.left && x < child.right && y >= child.top && y < child.bottom);
                const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                const DWORD seen = shown.Pixels()[at] & 0xFFFFFF;
                const DWORD drawn = painted.Pixels()[at] & 0xFFFFFF;
                if (inChild || seen == drawn)
                    continue;
                if (differing++ == 0)
                    first = L" (first at " + std::to_wstring(x) + L"," + std::to_wstring(y) + L": shown " +
                            std::to_wstring(seen) + L", painted " + std::to_wstring(drawn) + L")";
            }
        answer = differing == 0 ? L"same"
                                : std::to_wstring(differing) + L" of " + std::to_wstring(width * height) + L" pixels differ" + first;
    }
    ::ReleaseDC(window, screen);
    return answer;
}

std::wstring InkPixels(HWND window)
{
    RECT client{};
    ::GetClientRect(window, &client);
    if (client.right <= 0 || client.bottom <= 0 || !::IsWindowVisible(window))
        return L"<not shown>";
    HDC dc = ::GetDC(window);
    size_t ink = 0;
    {
        const Picture shown(dc, client.right, client.bottom);
        ::BitBlt(shown.Dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
        ::GdiFlush();
        const size_t count = static_cast<size_t>(client.right) * static_cast<size_t>(client.bottom);
        std::map<DWORD, size_t> colours;
        for (size_t at = 0; at < count; ++at)
            ++colours[shown.Pixels()[at] & 0xFFFFFF];
        size_t most = 0;
        for (const auto& colour : colours)
            most = std::max(most, colour.second);
        ink = count - most;
    }
    ::ReleaseDC(window, dc);
    return std::to_wstring(ink);
}

std::wstring TextColour(HWND control)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::SetTextColor(dc, RGB(1, 2, 3));
    ::SendMessageW(::GetParent(control), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
    const COLORREF colour = ::GetTextColor(dc);
    ::DeleteDC(dc);
    wchar_t text[8];
    std::swprintf(text, 8, L"%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

void Answer(const std::wstring& text)
{
    HANDLE block = ::OpenFileMappingW(FILE_MAP_WRITE, FALSE, QUILLFEN_PROBE_BLOCK);
    HANDLE event = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, QUILLFEN_PROBE_EVENT);
    if (block && event) {
        auto* answer = static_cast<ProbeAnswer*>(::MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, sizeof(ProbeAnswer)));
        if (answer) {
            const size_t length = text.size() < 8191 ? text.size() : 8191;
            text.copy(answer->text, length);
            answer->text[length] = L'\0';
            ::UnmapViewOfFile(answer);
            ::SetEvent(event);
        }
    }
    if (block)
        ::CloseHandle(block);
    if (event)
        ::CloseHandle(event);
}

} // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK ProbeHook(int code, WPARAM removal, LPARAM lParam)
{
    static const UINT question = ::RegisterWindowMessageW(QUILLFEN_PROBE_MESSAGE);
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && removal == PM_REMOVE && message->message == question) {
        const auto window = reinterpret_cast<HWND>(message->lParam);
        switch (message->wParam) {
        case ProbeSystemMenu:
            Answer(SystemMenuItems(window));
            break;
        case ProbeWindowIcons:
            Answer(WindowIcons(window));
            break;
        case ProbeMessageBoxIcon:
            Answer(MessageBoxIcon(window));
            break;
        case ProbeDropPath:
            Answer(DropPath(window, Given()));
            break;
        case ProbeControlKey:
            Answer(PressWithControl(window, Given()));
            break;
        case ProbeOtherDialogs:
            Answer(OtherDialogs(window));
            break;
        case ProbeDrawnAsPainted:
            Answer(DrawnAsPainted(window));
            break;
        case ProbeInkPixels:
            Answer(InkPixels(window));
            break;
        case ProbeTextColour:
            Answer(TextColour(window));
            break;
        default:
            Answer(L"<unknown question>");
            break;
        }
        message->message = WM_NULL;
    }
    return ::CallNextHookEx(nullptr, code, removal, lParam);
}
