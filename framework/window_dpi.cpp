#include "framework/window_dpi.h"

namespace {

// A function of user32.dll that older systems lack; null there.
template <typename Function>
Function User32(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

} // namespace

int WindowDpi(HWND window)
{
    static const auto dpiForWindow = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    if (dpiForWindow)
        if (const UINT dpi = dpiForWindow(window))
            return static_cast<int>(dpi);
    HDC dc = ::GetDC(window);
    const int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc)
        ::ReleaseDC(window, dc);
    return dpi > 0 ? dpi : 96;
}

int MetricAtDpi(int index, int dpi)
{
    static const auto metricForDpi = User32<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
    if (metricForDpi)
        return metricForDpi(index, static_cast<UINT>(dpi));
    HDC screen = ::GetDC(nullptr);
    const int systemDpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return ::MulDiv(::GetSystemMetrics(index), dpi, systemDpi > 0 ? systemDpi : 96);
}

void ScaleDialogItself(HWND dialog)
{
    constexpr int kDisableAll = 1; // DDC_DISABLE_ALL
    static const auto behaviour = User32<BOOL(WINAPI*)(HWND, int, int)>("SetDialogDpiChangeBehavior");
    if (behaviour)
        behaviour(dialog, kDisableAll, kDisableAll);
}
