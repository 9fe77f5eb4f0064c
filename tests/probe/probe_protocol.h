// The GUI tests' probe: a small DLL of the tests' own that a message hook
// loads into the program under test, so that the tests can ask what only
// the program's own thread can see (its system menu, its window icons, the
// icon a message box shows). A question is a posted message; the answer is
// text in a named shared block, signalled by a named event.
#pragma once

#include <windows.h>

#define QUILLFEN_PROBE_MESSAGE L"QuillfenProbeQuestion"
#define QUILLFEN_PROBE_BLOCK L"Local\\QuillfenProbeAnswer"
#define QUILLFEN_PROBE_EVENT L"Local\\QuillfenProbeAnswered"

enum ProbeQuestion : WPARAM {
    // lParam: a window. Answer: one line per system-menu item, "id|flags|text".
    ProbeSystemMenu = 1,
    // lParam: a window. Answer: "same" when its big and small icons are one
    // handle and that handle is the program's own icon 128, else what differs.
    ProbeWindowIcons = 2,
    // lParam: a message box. Answer: "stop", "exclamation", "information",
    // "question" or "none", by the icon its static 0x440 shows.
    ProbeMessageBoxIcon = 3,
    // lParam: a window that takes dropped files; the block holds a path
    // first. Drops that path onto the window as the shell does (a
    // WM_DROPFILES whose HDROP the program owns). Answer: "dropped".
    ProbeDropPath = 4,
    // lParam: a window; the block holds one key's letter first. Presses
    // that key on the window with Ctrl held, as the program's own thread
    // sees it (GetKeyState). Answer: "pressed".
    ProbeControlKey = 5,
    // lParam: the program's main dialog. Answer: how many other dialog
    // windows (message boxes, the About box, the folder browser) its thread
    // has, as a number. The thread takes a question only in a message loop:
    // its own, once the command at hand is done, or that of a box it opened.
    ProbeOtherDialogs = 6,
    // lParam: a window. Whether its client area shows what the window
    // paints now (WM_PRINT into a bitmap of its own), its child windows'
    // places left out. Answer: "same", or how many pixels differ.
    ProbeDrawnAsPainted = 7,
    // lParam: a window. How many pixels of its client area, as it shows
    // it now, differ from its most frequent colour (0: blank), as a number.
    // For a list view, which Wine's WM_PRINT paints only in part.
    ProbeInkPixels = 8,
    // lParam: a static control. The colour its parent has it draw its text
    // in (the parent's answer to WM_CTLCOLORSTATIC), as "RRGGBB" in hex.
    ProbeTextColour = 9,
};

struct ProbeAnswer {
    wchar_t text[8192];
};
