// The DPI a window is shown at, on systems that know a DPI for each
// monitor (Windows 10) and on those that know one for the whole screen.
#pragma once

#include <windows.h>

int WindowDpi(HWND window);
// A system metric (an icon's size) at `dpi`.
int MetricAtDpi(int index, int dpi);
// The dialog scales itself when it moves to a monitor of another DPI: the
// system leaves its places and fonts alone.
void ScaleDialogItself(HWND dialog);
