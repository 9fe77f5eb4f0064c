// Runs the real filecrc.exe as a script would: standard output through a
// pipe, standard error into a file, and reads back both and the exit code.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

// The filecrc.exe and Quillfen.exe under test.
extern std::wstring g_filecrcPath;
extern std::wstring g_quillfenPath;

struct ToolRun {
    DWORD exitCode = 0xFFFFFFFF;
    // Both streams decoded from UTF-8; "<not UTF-8>" when they are not.
    std::wstring out;
    std::wstring err;
    // Standard output's bytes as written.
    std::string outBytes;
    // From the start of the process to its end.
    std::chrono::steady_clock::duration took{};
};

// Runs the console tool `exe`; throws when it has not ended after `timeoutMs`.
ToolRun RunConsoleTool(const std::wstring& exe, const std::vector<std::wstring>& arguments, DWORD timeoutMs = 60000);
// Runs the console tool `exe` once for each argument list, all at the same
// time, and returns the runs in the lists' order.
std::vector<ToolRun> RunConsoleToolAtOnce(const std::wstring& exe, const std::vector<std::vector<std::wstring>>& runs,
                                          DWORD timeoutMs = 60000);
// The filecrc.exe under test.
inline ToolRun RunFilecrc(const std::vector<std::wstring>& arguments)
{
    return RunConsoleTool(g_filecrcPath, arguments);
}

// Runs the console tool `exe` with a console as its standard output and
// error, as in a command window, and returns the lines of that console's
// screen up to the cursor, without trailing blanks. Empty when no console
// can be had.
std::vector<std::wstring> RunInConsole(const std::wstring& exe, const std::vector<std::wstring>& arguments);

// The lines as the tool prints them, each ended by CR LF.
std::wstring JoinedLines(const std::vector<std::wstring>& lines);
// UTF-8 bytes of a text, as in the tool's JSON reports.
std::string Utf8(const std::wstring& text);

// Runs `script` (UTF-8 shell commands) on the host in `folder`, through a
// script file written in `scratch`; false when it did not finish.
bool RunScriptOnHost(const std::wstring& scratch, const std::wstring& folder, const std::wstring& script);

// One argument quoted as the C runtime splits a command line.
std::wstring QuoteArgument(const std::wstring& argument);
