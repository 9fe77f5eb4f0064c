#include "filecrc_runner.h"

#include "handle.h"
#include "start_process.h"
#include "temp_folder.h"

#include <algorithm>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

std::wstring FromUtf8(const std::string& bytes)
{
    if (bytes.empty())
        return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0)
        return L"<not UTF-8>";
    std::wstring text(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
    return text;
}

// Everything the pipe delivers until the process has ended and the pipe is drained.
std::string DrainWhileRunning(HANDLE pipe, HANDLE process, DWORD timeoutMs)
{
    std::string bytes;
    char buffer[4096];
    const ULONGLONG until = ::GetTickCount64() + timeoutMs;
    for (;;) {
        DWORD available = 0;
        if (::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            DWORD read = 0;
            if (::ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0)
                bytes.append(buffer, read);
            continue;
        }
        if (::WaitForSingleObject(process, 10) == WAIT_OBJECT_0) {
            if (::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0)
                continue;
            return bytes;
        }
        if (::GetTickCount64() > until)
            throw std::runtime_error("the console tool did not end");
    }
}

struct Started {
    Handle process;
    Handle thread;
};

// Starts the console tool `exe` with the arguments and the given
// (inheritable) handles as its standard output and error.
void Start(const std::wstring& exe, const std::vector<std::wstring>& arguments, HANDLE output, HANDLE error, DWORD flags,
           Started& started)
{
    std::wstring commandLine = QuoteArgument(exe);
    for (const std::wstring& argument : arguments)
        commandLine += L" " + QuoteArgument(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};
    if (!StartProcess(nullptr, commandLine, true, flags, startup, process))
        throw std::runtime_error("cannot start the console tool, error " + std::to_string(::GetLastError()));
    *started.process.Receive() = process.hProcess;
    *started.thread.Receive() = process.hThread;
}

// While it lives, this process has a console of its own; its standard
// handles are given back afterwards.
class OwnConsole {
public:
    OwnConsole()
        : m_input(::GetStdHandle(STD_INPUT_HANDLE)), m_output(::GetStdHandle(STD_OUTPUT_HANDLE)),
          m_error(::GetStdHandle(STD_ERROR_HANDLE))
    {
        ::FreeConsole();
        m_allocated = ::AllocConsole() != FALSE;
    }
    ~OwnConsole()
    {
        ::FreeConsole();
        ::SetStdHandle(STD_INPUT_HANDLE, m_input);
        ::SetStdHandle(STD_OUTPUT_HANDLE, m_output);
        ::SetStdHandle(STD_ERROR_HANDLE, m_error);
    }
    OwnConsole(const OwnConsole&) = delete;
    OwnConsole& operator=(const OwnConsole&) = delete;

    bool Allocated() const { return m_allocated; }

private:
    HANDLE m_input, m_output, m_error;
    bool m_allocated = false;
};

std::vector<std::wstring> ScreenLines(HANDLE screen)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(screen, &info))
        return {};
    std::vector<std::wstring> lines;
    for (SHORT row = 0; row < info.dwCursorPosition.Y; ++row) {
        std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        ::ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(line.size()), COORD{0, row}, &read);
        line.resize(read);
        line.erase(line.find_last_not_of(L' ') + 1);
        lines.push_back(line);
    }
    return lines;
}

} // namespace

std::wstring JoinedLines(const std::vector<std::wstring>& lines)
{
    std::wstring text;
    for (const std::wstring& line : lines)
        text += line + L"\r\n";
    return text;
}

std::string Utf8(const std::wstring& text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(std::max(size, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::wstring QuoteArgument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t ch : argument) {
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += ch;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

ToolRun RunConsoleTool(const std::wstring& exe, const std::vector<std::wstring>& arguments, DWORD timeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    TempFolder scratch;
    const std::wstring errorPath = scratch.Child(L"stderr.txt");
    Handle readEnd;
    Started started;
    {
        // The handles made inheritable for this child must reach no child
        // that another thread starts meanwhile: they are made, handed on
        // and closed on this side under one lock.
        static std::mutex inheritance;
        const std::lock_guard<std::mutex> lock(inheritance);
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        Handle writeEnd;
        if (!::CreatePipe(readEnd.Receive(), writeEnd.Receive(), &inheritable, 0))
            throw std::runtime_error("cannot create the pipe");
        ::SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);
        Handle errorFile(::CreateFileW(errorPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS, 0, nullptr));
        if (errorFile.Get() == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot create the error file");
        Start(exe, arguments, writeEnd.Get(), errorFile.Get(), CREATE_NO_WINDOW, started);
    }

    ToolRun run;
    run.outBytes = DrainWhileRunning(readEnd.Get(), started.process.Get(), timeoutMs);
    run.took = std::chrono::steady_clock::now() - start;
    run.out = FromUtf8(run.outBytes);
    ::GetExitCodeProcess(started.process.Get(), &run.exitCode);
    run.err = FromUtf8(ReadFileBytes(errorPath));
    return run;
}

std::vector<ToolRun> RunConsoleToolAtOnce(const std::wstring& exe, const std::vector<std::vector<std::wstring>>& runs,
                                          DWORD timeoutMs)
{
    std::vector<std::future<ToolRun>> started;
    for (const std::vector<std::wstring>& arguments : runs)
        started.push_back(std::async(std::launch::async,
                                     [&exe, arguments, timeoutMs] { return RunConsoleTool(exe, arguments, timeoutMs); }));
    std::vector<ToolRun> finished;
    for (std::future<ToolRun>& run : started)
        finished.push_back(run.get());
    return finished;
}

std::vector<std::wstring> RunInConsole(const std::wstring& exe, const std::vector<std::wstring>& arguments)
{
    OwnConsole console;
    if (!console.Allocated())
        return {};
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle screen(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                OPEN_EXISTING, 0, nullptr));
    if (screen.Get() == INVALID_HANDLE_VALUE)
        return {};
    Started started;
    Start(exe, arguments, screen.Get(), screen.Get(), 0, started);
    if (::WaitForSingleObject(started.process.Get(), 60000) != WAIT_OBJECT_0)
        throw std::runtime_error("the console tool did not end");
    return ScreenLines(screen.Get());
}

bool RunScriptOnHost(const std::wstring& scratch, const std::wstring& folder, const std::wstring& script)
{
    const std::wstring file = scratch + L"\\host.sh";
    const std::wstring done = scratch + L"\\host.done";
    ::DeleteFileW(done.c_str());
    // The shell reads its script as it goes: once `done` is there, the next
    // script may be written over this one, so the shell must read no further.
    WriteFileBytes(file, Utf8(L"cd \"" + HostPath(folder) + L"\" || exit 1\n" + script + L"\ntouch \"" + HostPath(done) +
                              L"\"; exit\n"));
    return RunHostCommand(L"/bin/sh \"" + HostPath(file) + L"\"", [&] { return FileExists(done); });
}
