// Starting the programs the tests drive.
#pragma once

#include <windows.h>

#include <string>

// CreateProcessW with a command line held as a string. Wine now and then
// loses a child before it has run a single instruction of its own (the start
// fails with ERROR_INTERNAL_ERROR): nothing of the child ran, so the start is
// tried again, up to three times in all, each loss noted on standard error.
// Any other failure, or the third loss, is returned as CreateProcessW
// returns it, with the error left in GetLastError.
bool StartProcess(const wchar_t* application, const std::wstring& commandLine, bool inheritHandles, DWORD flags,
                  STARTUPINFOW& startup, PROCESS_INFORMATION& process);
