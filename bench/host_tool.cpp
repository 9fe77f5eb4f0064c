#include "host_tool.h"

#include "bench_files.h"

#include <windows.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace {

// How often the wait looks at the wrapper's process, and tells of progress.
constexpr double kWatchSeconds = 0.25;
constexpr double kProgressSeconds = 30;
// Starting bash takes milliseconds; this only ends a wait for a start that
// never came.
constexpr double kStartLimitSeconds = 600;

std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring EventName(DWORD parentId, const wchar_t* what)
{
    return L"Local\\quillfen-bench-" + std::to_wstring(parentId) + L"-" + what;
}

// The host process that bench-peer.sh named in its pid file.
struct HostProcess {
    unsigned long id = 0;
    std::string startTime; // /proc's field 22, so that a later process of that number is not taken for it
};

// True while the host process runs: its /proc entry is there, it is no
// zombie, and it started when the wrapper said.
bool Runs(const HostProcess& process)
{
    const std::string stat = ReadSmallFile(L"Z:\\proc\\" + std::to_wstring(process.id) + L"\\stat");
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return false;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string state;
    std::string field;
    fields >> state;
    for (int number = 4; number <= 22; ++number)
        fields >> field;
    return fields && state != "Z" && state != "X" && field == process.startTime;
}

} // namespace

unsigned SafetyLimitSeconds(uint64_t bytes)
{
    return 1800 + static_cast<unsigned>(bytes / 1000000);
}

std::string Duration(double seconds)
{
    const long whole = static_cast<long>(seconds + 0.5);
    if (whole < 60)
        return std::to_string(whole) + " s";
    return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

std::wstring UnixPath(const std::wstring& windowsPath)
{
    using UnixName = char*(CDECL*)(const WCHAR*);
    const auto toUnix = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix == nullptr)
        throw std::runtime_error("not running under Wine: the peers are host programs");
    char* unixName = toUnix(windowsPath.c_str());
    if (unixName == nullptr)
        throw std::runtime_error("no host path for " + Utf8(windowsPath));
    const std::wstring result = Wide(unixName);
    ::HeapFree(::GetProcessHeap(), 0, unixName);
    return result;
}

HostTool::HostTool(const std::wstring& wrapper, const std::wstring& scratch, const wchar_t* name)
    : m_wrapperUnix(UnixPath(wrapper)), m_result(scratch + L"\\" + name)
{
}

HostRun HostTool::Run(const std::wstring& folder, const std::wstring& program, const std::vector<std::wstring>& arguments,
                      uint64_t workBytes, const Progress& progress) const
{
    const std::wstring report = m_result + L".out";
    const std::wstring pidFile = m_result + L".pid";
    for (const std::wstring& stale : {m_result, report, pidFile})
        ::DeleteFileW(stale.c_str());

    const unsigned limit = SafetyLimitSeconds(workBytes);
    std::wstring commandLine = Quoted(program);
    for (const std::wstring& argument : arguments)
        commandLine += L" " + Quoted(argument);
    const std::string what = Utf8(commandLine) + " in " + Utf8(folder);
    const ChildProcess hostProcess(L"/bin/bash " + Quoted(m_wrapperUnix) + L" " + Quoted(UnixPath(m_result)) + L" " +
                                   std::to_wstring(limit) + L" " + Quoted(UnixPath(folder)) + L" " + commandLine);

    const double begun = Now();
    double nextWatch = begun + kWatchSeconds;
    double nextProgress = begun + kProgressSeconds;
    HostProcess wrapper;
    while (!Exists(m_result)) {
        const double now = Now();
        if (now >= nextWatch) {
            nextWatch = now + kWatchSeconds;
            if (wrapper.id == 0) {
                std::istringstream fields(ReadSmallFile(pidFile));
                fields >> wrapper.id >> wrapper.startTime;
                if (!fields)
                    wrapper.id = 0;
                if (wrapper.id == 0 && now - begun > kStartLimitSeconds)
                    throw std::runtime_error("the wrapper of " + what + " did not start in " + Duration(now - begun));
            } else if (!Runs(wrapper) && !Exists(m_result)) {
                throw std::runtime_error(what + " ended after " + Duration(now - begun) +
                                         " without a result: its wrapper (host process " + std::to_string(wrapper.id) +
                                         ") is gone, killed or crashed; its output: " + ReadSmallFile(report).substr(0, 400));
            }
        }
        if (progress && now >= nextProgress) {
            nextProgress = now + kProgressSeconds;
            progress(now - begun);
        }
        ::Sleep(2);
    }
    std::istringstream fields(ReadSmallFile(m_result));
    int status = -1;
    double start = 0;
    double end = 0;
    fields >> status >> start >> end;
    HostRun run;
    run.report = ReadSmallFile(report);
    if (fields && status == 124)
        throw std::runtime_error(what + " was stopped after " + Duration(end - start) + ", the safety limit for " +
                                 std::to_string(workBytes / 1000000) + " MB of work");
    if (!fields || status != 0)
        throw std::runtime_error(Utf8(program) + " failed (status " + std::to_string(status) + "): " +
                                 run.report.substr(0, 400));
    run.seconds = end - start;
    return run;
}

namespace {

// Runs a Windows program to its end (see PeerRunner::RunWindows).
HostRun RunWindowsProgram(const std::wstring& folder, const std::wstring& program,
                          const std::vector<std::wstring>& arguments, uint64_t workBytes, const std::wstring& scratch)
{
    const std::wstring reportPath = scratch + L"\\windows-run.out";
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const ScopedHandle report(::CreateFileW(reportPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!report.IsValid())
        throw std::runtime_error("cannot create " + Utf8(reportPath));
    std::wstring commandLine = Quoted(program);
    for (const std::wstring& argument : arguments)
        commandLine += L" " + Quoted(argument);
    HostRun run;
    const double start = Now();
    const ChildProcess child(commandLine, report.Get(), folder);
    const DWORD exitCode = child.Wait(SafetyLimitSeconds(workBytes), Utf8(commandLine) + " in " + Utf8(folder));
    run.seconds = Now() - start;
    run.report = ReadSmallFile(reportPath);
    if (exitCode != 0)
        throw std::runtime_error(Utf8(program) + " failed (exit code " + std::to_string(exitCode) +
                                 "): " + run.report.substr(0, 400));
    return run;
}

} // namespace

ChildProcess::ChildProcess(const std::wstring& commandLine, HANDLE output, const std::wstring& directory)
{
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (output != nullptr) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = output;
    }
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, output != nullptr, 0, nullptr,
                          directory.empty() ? nullptr : directory.c_str(), &startup, &process))
        throw std::runtime_error("cannot start " + Utf8(commandLine));
    m_process.Reset(process.hProcess);
    m_thread.Reset(process.hThread);
}

std::wstring ChildProcess::ThisProgram(const std::wstring& arguments)
{
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return Quoted(self) + L" " + arguments;
}

bool ChildProcess::Finish(DWORD timeoutMs) const
{
    DWORD exitCode = 1;
    return ::WaitForSingleObject(m_process.Get(), timeoutMs) == WAIT_OBJECT_0 &&
           ::GetExitCodeProcess(m_process.Get(), &exitCode) && exitCode == 0;
}

DWORD ChildProcess::Wait(unsigned limitSeconds, const std::string& what) const
{
    const double start = Now();
    if (::WaitForSingleObject(m_process.Get(), limitSeconds * 1000u) != WAIT_OBJECT_0) {
        ::TerminateProcess(m_process.Get(), 1);
        throw std::runtime_error(what + " was still running after " + Duration(Now() - start) +
                                 ", past the safety limit of " + Duration(limitSeconds) + ": stopped");
    }
    DWORD exitCode = 1;
    ::GetExitCodeProcess(m_process.Get(), &exitCode);
    return exitCode;
}

namespace {

// Both sides exchange small UTF-8 files in the scratch folder: a request is
// "run" (a host program) or "windows" (a Windows program), the folder, the
// bytes of work (for the safety net), the program and its arguments, one a
// line, or "stop";
// an answer is "ok <seconds>" or "error" on its first line, then the
// program's report or the error's text.
std::wstring RequestPath(const std::wstring& scratch)
{
    return scratch + L"\\peer-request";
}

std::wstring ResponsePath(const std::wstring& scratch)
{
    return scratch + L"\\peer-response";
}

ScopedHandle CreateNamedEvent(const std::wstring& name)
{
    ScopedHandle event(::CreateEventW(nullptr, FALSE, FALSE, name.c_str()));
    if (!event.IsValid())
        throw std::runtime_error("cannot create the event " + Utf8(name));
    return event;
}

} // namespace

PeerRunner::PeerRunner(const std::wstring& wrapper, const std::wstring& scratch)
    : m_request(RequestPath(scratch)),
      m_response(ResponsePath(scratch)),
      m_requested(CreateNamedEvent(EventName(::GetCurrentProcessId(), L"requested"))),
      m_answered(CreateNamedEvent(EventName(::GetCurrentProcessId(), L"answered"))),
      m_child(ChildProcess::ThisProgram(L"--peer-runner " + Quoted(wrapper) + L" " + Quoted(scratch) + L" " +
                                        std::to_wstring(::GetCurrentProcessId())))
{
}

PeerRunner::~PeerRunner()
{
    try {
        Send("stop\n");
        m_child.Finish(10000);
    } catch (const std::exception&) {
        // The child also ends when this process does.
    }
}

void PeerRunner::Send(const std::string& request) const
{
    WriteSmallFile(m_request, request);
    ::SetEvent(m_requested.Get());
}

HostRun PeerRunner::Run(const std::wstring& folder, const std::wstring& program,
                        const std::vector<std::wstring>& arguments, uint64_t workBytes) const
{
    return Ask("run", folder, program, arguments, workBytes);
}

HostRun PeerRunner::RunWindows(const std::wstring& folder, const std::wstring& program,
                               const std::vector<std::wstring>& arguments, uint64_t workBytes) const
{
    return Ask("windows", folder, program, arguments, workBytes);
}

HostRun PeerRunner::Ask(const char* kind, const std::wstring& folder, const std::wstring& program,
                        const std::vector<std::wstring>& arguments, uint64_t workBytes) const
{
    std::string request = std::string(kind) + "\n" + Utf8(folder) + "\n" + std::to_string(workBytes) + "\n" +
                          Utf8(program) + "\n";
    for (const std::wstring& argument : arguments)
        request += Utf8(argument) + "\n";
    ::DeleteFileW(m_response.c_str());
    Send(request);
    // The child answers every request: its own waits watch what it runs.
    const HANDLE waits[] = {m_answered.Get(), m_child.Handle()};
    if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0)
        throw std::runtime_error("the peer runner ended");

    const std::string response = ReadSmallFile(m_response);
    const size_t lineEnd = response.find('\n');
    const std::string status = response.substr(0, lineEnd);
    const std::string rest = lineEnd == std::string::npos ? std::string() : response.substr(lineEnd + 1);
    if (status.rfind("ok ", 0) != 0)
        throw std::runtime_error(rest.empty() ? "no answer from the peer runner" : rest);
    HostRun run;
    run.seconds = std::stod(status.substr(3));
    run.report = rest;
    return run;
}

int ServePeerRuns(const std::wstring& wrapper, const std::wstring& scratch, DWORD parentId)
{
    const HostTool host(wrapper, scratch);
    const ScopedHandle requested(::OpenEventW(SYNCHRONIZE, FALSE, EventName(parentId, L"requested").c_str()));
    const ScopedHandle answered(::OpenEventW(EVENT_MODIFY_STATE, FALSE, EventName(parentId, L"answered").c_str()));
    const ScopedHandle parent(::OpenProcess(SYNCHRONIZE, FALSE, parentId));
    if (!requested.IsValid() || !answered.IsValid() || !parent.IsValid())
        return 1;
    const HANDLE waits[] = {requested.Get(), parent.Get()};
    while (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
        std::istringstream lines(ReadSmallFile(RequestPath(scratch)));
        std::string command;
        std::getline(lines, command);
        if (command != "run" && command != "windows")
            return 0;
        std::string folder;
        std::string work;
        std::string program;
        std::getline(lines, folder);
        std::getline(lines, work);
        std::getline(lines, program);
        const uint64_t workBytes = std::strtoull(work.c_str(), nullptr, 10);
        std::vector<std::wstring> arguments;
        for (std::string argument; std::getline(lines, argument);)
            arguments.push_back(Wide(argument));
        std::string response;
        try {
            const HostRun run = command == "run"
                                    ? host.Run(Wide(folder), Wide(program), arguments, workBytes)
                                    : RunWindowsProgram(Wide(folder), Wide(program), arguments, workBytes, scratch);
            response = "ok " + std::to_string(run.seconds) + "\n" + run.report;
        } catch (const std::exception& error) {
            response = std::string("error\n") + error.what();
        }
        WriteSmallFile(ResponsePath(scratch), response);
        ::SetEvent(answered.Get());
    }
    return 0;
}
