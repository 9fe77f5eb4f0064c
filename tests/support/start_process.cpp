#include "start_process.h"

#include <cstdio>
#include <vector>

bool StartProcess(const wchar_t* application, const std::wstring& commandLine, bool inheritHandles, DWORD flags,
                  STARTUPINFOW& startup, PROCESS_INFORMATION& process)
{
    constexpr int kTries = 3;
    for (int attempt = 1;; ++attempt) {
        // CreateProcessW may write into the command line it is given.
        std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
        line.push_back(L'\0');
        if (::CreateProcessW(application, line.data(), nullptr, nullptr, inheritHandles ? TRUE : FALSE, flags, nullptr,
                             nullptr, &startup, &process))
            return true;
        const DWORD error = ::GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == kTries)
            return false;
        std::fprintf(stderr, "note: the system lost a child process at its start (error %lu); starting it again\n",
                     static_cast<unsigned long>(error));
        std::fflush(stderr);
    }
}
