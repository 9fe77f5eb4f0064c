// CAnchorLayout: keeps a dialog's controls where its template put them as
// the window is resized. Each control is tied to edges of the client area:
// tied to the left and right, it stretches with the width; to the right
// alone, it moves with the right edge; to neither, it stays. The same for
// top and bottom. Places noted at one DPI are scaled to the window's DPI
// of the moment.
#pragma once

#include <windows.h>

#include <vector>

enum Anchor : unsigned {
    kAnchorLeft = 1,
    kAnchorTop = 2,
    kAnchorRight = 4,
    kAnchorBottom = 8,
};

class CAnchorLayout {
public:
    // Notes the controls' places now, in the client area of `dialog` as it
    // is; call before the first resize.
    void Add(HWND dialog, int controlId, unsigned anchors);
    // The window's DPI against that at which the places were noted.
    void SetScale(int dpi, int notedDpi)
    {
        m_dpi = dpi;
        m_notedDpi = notedDpi;
    }
    // Places every control for the client area's new size, and has each
    // drawn again whole (the dialog clips its children, so that redrawing
    // the dialog alone would leave them as they were).
    void Arrange(HWND dialog) const;

private:
    struct Tied {
        int id;
        unsigned anchors;
        RECT place;  // at the start, in client co-ordinates
        SIZE client; // the client area's size then
    };
    int Scaled(int value) const { return ::MulDiv(value, m_dpi, m_notedDpi); }

    std::vector<Tied> m_controls;
    int m_dpi = 96;
    int m_notedDpi = 96;
};
