// hold_file PATH NAME [--release-after MARKER MS]
//
// Another program holding a file, as a build step, a virus scanner or the
// search indexer does: opens PATH for reading, shared with no one, then sets
// the named event NAME-held. It lets go of the file when the event
// NAME-release is set, or, with --release-after, MS milliseconds after the
// file MARKER appears (filecrc creates its manifest before it opens the
// files it lists). It gives up after two minutes either way. Exit code 0
// once it has let go, 2 when PATH could not be opened, 64 for a wrong
// command line.
#include "handle.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

constexpr DWORD kGiveUpMs = 120000;

HANDLE NamedEvent(const std::wstring& name)
{
    return ::CreateEventW(nullptr, TRUE, FALSE, name.c_str());
}

bool WaitForFile(const wchar_t* marker)
{
    const ULONGLONG until = ::GetTickCount64() + kGiveUpMs;
    while (::GetFileAttributesW(marker) == INVALID_FILE_ATTRIBUTES) {
        if (::GetTickCount64() > until)
            return false;
        ::Sleep(5);
    }
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const bool timed = argc == 6 && std::wcscmp(argv[3], L"--release-after") == 0;
    if (argc != 3 && !timed)
        return 64;
    Handle file(::CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return 2;
    const std::wstring name = argv[2];
    Handle release(NamedEvent(name + L"-release"));
    Handle held(NamedEvent(name + L"-held"));
    if (!held.Valid() || !release.Valid())
        return 2;
    ::SetEvent(held.Get());
    if (timed) {
        if (WaitForFile(argv[4]))
            ::Sleep(static_cast<DWORD>(std::wcstoul(argv[5], nullptr, 10)));
    } else {
        ::WaitForSingleObject(release.Get(), kGiveUpMs);
    }
    return 0;
}
