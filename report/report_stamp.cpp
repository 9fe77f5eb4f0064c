#include "report/report_stamp.h"

#include "framework/module_version.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>

namespace {

// ISO 8601: the local time and how far it is ahead of UTC.
CString LocalTimeText()
{
    SYSTEMTIME utc{};
    ::GetSystemTime(&utc);
    SYSTEMTIME local{};
    if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        local = utc;
    FILETIME utcTime{}, localTime{};
    ::SystemTimeToFileTime(&utc, &utcTime);
    ::SystemTimeToFileTime(&local, &localTime);
    const auto ticks = [](const FILETIME& time) {
        return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    };
    const long long minutes = (ticks(localTime) - ticks(utcTime)) / (10000000LL * 60);
    const long long offset = std::llabs(minutes);
    wchar_t text[40];
    std::swprintf(text, 40, L"%04u-%02u-%02uT%02u:%02u:%02u%c%02lld:%02lld", local.wYear, local.wMonth, local.wDay,
                  local.wHour, local.wMinute, local.wSecond, minutes < 0 ? L'-' : L'+', offset / 60, offset % 60);
    return text;
}

} // namespace

ReportStamp StampNow(const CString& path, const wchar_t* program)
{
    return {path, LocalTimeText(), program, AfxProgramVersion()};
}
