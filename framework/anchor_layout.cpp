#include "framework/anchor_layout.h"

void CAnchorLayout::Add(HWND dialog, int controlId, unsigned anchors)
{
    HWND control = ::GetDlgItem(dialog, controlId);
    if (!control)
        return;
    RECT place{};
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    RECT client{};
    ::GetClientRect(dialog, &client);
    m_controls.push_back({controlId, anchors, place, {client.right, client.bottom}});
}

void CAnchorLayout::Arrange(HWND dialog) const
{
    RECT client{};
    ::GetClientRect(dialog, &client);
    HDWP moves = ::BeginDeferWindowPos(static_cast<int>(m_controls.size()));
    for (const Tied& tied : m_controls) {
        const int dx = client.right - Scaled(tied.client.cx);
        const int dy = client.bottom - Scaled(tied.client.cy);
        RECT place = {Scaled(tied.place.left), Scaled(tied.place.top), Scaled(tied.place.right), Scaled(tied.place.bottom)};
        if (tied.anchors & kAnchorRight) {
            place.right += dx;
            if (!(tied.anchors & kAnchorLeft))
                place.left += dx;
        }
        if (tied.anchors & kAnchorBottom) {
            place.bottom += dy;
            if (!(tied.anchors & kAnchorTop))
                place.top += dy;
        }
        HWND control = ::GetDlgItem(dialog, tied.id);
        // The old picture of a control is never moved along: a text cut
        // with an ellipsis would keep the old ellipsis under the new text.
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS;
        if (moves)
            moves = ::DeferWindowPos(moves, control, nullptr, place.left, place.top, place.right - place.left,
                                     place.bottom - place.top, flags);
        else
            ::SetWindowPos(control, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                           flags);
    }
    if (moves)
        ::EndDeferWindowPos(moves);
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}
