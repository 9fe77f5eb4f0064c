// CAnchorLayout: keeps a dialog's controls where its template put them as
// the window is resized. Each control is tied to edges of the client area:
// tied to the left and right, it stretches with the width; to the right
// alone, it moves with the right edge; to neither, it stays. The same for
// top and bottom.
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
    // Places every control for the client area's new size.
    void Arrange(HWND dialog) const;

private:
    struct Tied {
        int id;
        unsigned anchors;
        RECT place;  // at the start, in client co-ordinates
        SIZE client; // the client area's size then
    };
    std::vector<Tied> m_controls;
};
