#include "host_tool.h"

#include "bench_files.h"
#include "scoped_handle.h"

#include <windows.h>

#include <sstream>
#include <stdexcept>

namespace {

// A host program that has not finished after this long has hung.
constexpr DWORD kTimeoutMs = 120000;

std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

std::string ReadSmallFile(const std::wstring& path)
{
    ScopedHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string bytes;
    if (!file.IsValid())
        return bytes;
    char buffer[65536];
    DWORD read = 0;
    while (::ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    return bytes;
}

bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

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

HostTool::HostTool(const std::wstring& wrapper, const std::wstring& scratch)
    : m_wrapperUnix(UnixPath(wrapper)), m_result(scratch + L"\\peer-result")
{
}

HostRun HostTool::Run(const std::wstring& folder, const std::wstring& program,
                      const std::vector<std::wstring>& arguments) const
{
    const std::wstring report = m_result + L".out";
    ::DeleteFileW(m_result.c_str());
    ::DeleteFileW(report.c_str());

    std::wstring commandLine = L"/bin/bash " + Quoted(m_wrapperUnix) + L" " + Quoted(UnixPath(m_result)) + L" " +
                               Quoted(UnixPath(folder)) + L" " + Quoted(program);
    for (const std::wstring& argument : arguments)
        commandLine += L" " + Quoted(argument);
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        throw std::runtime_error("cannot start " + Utf8(commandLine));
    ScopedHandle processHandle(process.hProcess);
    ScopedHandle threadHandle(process.hThread);

    const DWORD begun = ::GetTickCount();
    while (!Exists(m_result)) {
        if (::GetTickCount() - begun > kTimeoutMs)
            throw std::runtime_error("no result from " + Utf8(commandLine));
        ::Sleep(2);
    }
    std::istringstream fields(ReadSmallFile(m_result));
    int status = -1;
    double start = 0;
    double end = 0;
    fields >> status >> start >> end;
    HostRun run;
    run.report = ReadSmallFile(report);
    if (!fields || status != 0)
        throw std::runtime_error(Utf8(program) + " failed (status " + std::to_string(status) + "): " +
                                 run.report.substr(0, 400));
    run.seconds = end - start;
    return run;
}
