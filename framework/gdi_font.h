// CGdiFont: a font made for a window's text, deleted with the object.
#pragma once

#include <windows.h>

class CGdiFont {
public:
    CGdiFont() = default;
    ~CGdiFont() { Reset(nullptr); }
    CGdiFont(const CGdiFont&) = delete;
    CGdiFont& operator=(const CGdiFont&) = delete;

    // The window's own font, bold and `scale` times its height.
    void MakeBoldOf(HWND window, double scale) { Make(FontOf(window), scale, true); }
    // `font` `scale` times its height, bold or as it is.
    void Make(LOGFONTW font, double scale, bool bold)
    {
        if (bold)
            font.lfWeight = FW_BOLD;
        font.lfHeight = static_cast<LONG>(font.lfHeight * scale);
        Reset(::CreateFontIndirectW(&font));
    }
    // What `window`'s font is.
    static LOGFONTW FontOf(HWND window)
    {
        LOGFONTW font{};
        HFONT current = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
        if (!current || !::GetObjectW(current, sizeof font, &font))
            ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
        return font;
    }
    HFONT Get() const { return m_font; }

private:
    void Reset(HFONT font)
    {
        if (m_font)
            ::DeleteObject(m_font);
        m_font = font;
    }

    HFONT m_font = nullptr;
};
