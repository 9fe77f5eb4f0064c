#include "temp_folder.h"

#include "start_process.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

std::wstring TempPath()
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    return temp;
}

std::wstring NewFolderPath(std::wstring base)
{
    static unsigned counter = 0;
    if (!base.empty() && base.back() == L'\\')
        base.pop_back();
    return base + L"\\qf" + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(++counter);
}

bool IsDrivePath(const std::wstring& path)
{
    return path.size() > 2 && path[1] == L':' && path[2] == L'\\';
}

// A test's own path as the system takes it at any depth: an absolute path
// too long for the classic limit in its extended-length form.
std::wstring Reachable(const std::wstring& path)
{
    return IsDrivePath(path) && path.size() >= MAX_PATH - 12 ? L"\\\\?\\" + path : path;
}

// `path` in the extended-length form where it is absolute: each name taken
// exactly as the folder lists it ("app.zip." is not app.zip).
std::wstring Exact(const std::wstring& path)
{
    return IsDrivePath(path) ? L"\\\\?\\" + path : path;
}

} // namespace

TempFolder::TempFolder() : TempFolder(TempPath()) {}

TempFolder::TempFolder(const std::wstring& parent) : m_path(NewFolderPath(parent))
{
    RemoveTree(m_path);
    if (!::CreateDirectoryW(m_path.c_str(), nullptr))
        throw std::runtime_error("cannot create the test folder");
}

TempFolder::~TempFolder()
{
    RemoveTree(m_path);
}

std::wstring TempFolder::AddFile(const std::wstring& name, const std::string& bytes) const
{
    const std::wstring path = Child(name);
    WriteFileBytes(path, bytes);
    return path;
}

std::wstring TempFolder::AddSparseFile(const std::wstring& name, LONGLONG zeros, const std::string& tail) const
{
    const std::wstring path = Child(name);
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create a test file");
    LARGE_INTEGER tailAt{};
    tailAt.QuadPart = zeros;
    DWORD written = 0;
    const BOOL ok = ::SetFilePointerEx(file, tailAt, nullptr, FILE_BEGIN) &&
                    (tail.empty() ? ::SetEndOfFile(file)
                                  : ::WriteFile(file, tail.data(), static_cast<DWORD>(tail.size()), &written, nullptr));
    ::CloseHandle(file);
    if (!ok)
        throw std::runtime_error("cannot write a test file");
    return path;
}

std::wstring TempFolder::AddFolder(const std::wstring& name) const
{
    const std::wstring path = Child(name);
    if (!::CreateDirectoryW(Reachable(path).c_str(), nullptr))
        throw std::runtime_error("cannot create a test subfolder");
    return path;
}

std::wstring TempFolder::AddDeepFolder(size_t length) const
{
    std::wstring name;
    for (int level = 1; m_path.size() + 1 + name.size() < length; ++level) {
        name += name.empty() ? L"" : L"\\";
        name += L"level" + std::to_wstring(level) + L"-" + std::wstring(40, L'd');
        AddFolder(name);
    }
    return Child(name);
}

CurrentFolder::CurrentFolder(const std::wstring& folder)
{
    m_previous.resize(::GetCurrentDirectoryW(0, nullptr));
    m_previous.resize(::GetCurrentDirectoryW(static_cast<DWORD>(m_previous.size()), m_previous.data()));
    m_set = ::SetCurrentDirectoryW(folder.c_str()) != FALSE;
}

CurrentFolder::~CurrentFolder()
{
    ::SetCurrentDirectoryW(m_previous.c_str());
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = ::CreateFileW(Reachable(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create a test file");
    DWORD written = 0;
    const BOOL ok = bytes.empty() || ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    if (!ok || (!bytes.empty() && written != bytes.size()))
        throw std::runtime_error("cannot write a test file");
}

std::string ReadFileBytes(const std::wstring& path)
{
    HANDLE file = ::CreateFileW(Reachable(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    ::CloseHandle(file);
    return bytes;
}

bool FileExists(const std::wstring& path)
{
    return ::GetFileAttributesW(Reachable(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void FillVolumeBut(const std::wstring& folder, size_t slackBytes)
{
    const std::wstring slack = folder + L"\\slack.bin";
    WriteFileBytes(slack, std::string(slackBytes, 's'));
    HANDLE filler = ::CreateFileW((folder + L"\\filler.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (filler == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create the filler file");
    const std::string chunk(4096, 'f');
    DWORD written = 0;
    while (::WriteFile(filler, chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr) && written == chunk.size()) {
    }
    ::CloseHandle(filler);
    ::DeleteFileW(slack.c_str());
}

std::wstring SmallVolume()
{
    const char* drive = std::getenv("QUILLFEN_SMALL_VOLUME");
    return drive && *drive ? std::wstring(drive, drive + std::strlen(drive)) : std::wstring();
}

std::wstring FullVolumeFolder(const std::wstring& name)
{
    const std::wstring volume = SmallVolume();
    if (volume.empty())
        return volume;
    const std::wstring folder = volume + L"\\" + name;
    RemoveTree(folder);
    if (!::CreateDirectoryW(folder.c_str(), nullptr))
        throw std::runtime_error("cannot create a folder on the small volume");
    for (int i = 0; i < 100; ++i)
        WriteFileBytes(folder + L"\\" + std::wstring(200, L'p') + std::to_wstring(i) + L".zip", "");
    FillVolumeBut(folder, 4096);
    return folder;
}

std::wstring FailingVolume()
{
    const char* folder = std::getenv("QUILLFEN_FAILING_VOLUME");
    return folder && *folder ? WindowsPathOf(folder) : std::wstring();
}

void RemoveTree(const std::wstring& path)
{
    const std::wstring reachable = Exact(path);
    const DWORD attributes = ::GetFileAttributesW(reachable.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::SetFileAttributesW(reachable.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(reachable.c_str());
        return;
    }
    WIN32_FIND_DATAW entry{};
    HANDLE search = ::FindFirstFileW((reachable + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..")
                RemoveTree(path + L"\\" + name);
        } while (::FindNextFileW(search, &entry));
        ::FindClose(search);
    }
    ::SetFileAttributesW(reachable.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::RemoveDirectoryW(reachable.c_str());
}

std::string Utf16Bytes(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
    }
    return bytes;
}

std::string ManifestBytes(std::initializer_list<std::wstring> lines)
{
    return ManifestBytes(std::vector<std::wstring>(lines));
}

std::string ManifestBytes(const std::vector<std::wstring>& lines)
{
    std::string bytes = "\xFF\xFE";
    for (const std::wstring& line : lines)
        bytes += Utf16Bytes(line + L"\r\n");
    return bytes;
}

bool RunHostCommand(const std::wstring& commandLine, const std::function<bool()>& done)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!StartProcess(nullptr, commandLine, false, 0, startup, process))
        return false;
    ::WaitForSingleObject(process.hProcess, 30000);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // A loaded machine may take its time: a minute at most.
    for (int wait = 0; wait < 6000; ++wait) {
        if (done())
            return true;
        ::Sleep(10);
    }
    return false;
}

bool IsWritable(const std::wstring& path)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

std::wstring WindowsPathOf(const char* argument)
{
    std::wstring path(argument, argument + strlen(argument));
    if (!path.empty() && path[0] == L'/') {
        for (wchar_t& ch : path)
            if (ch == L'/')
                ch = L'\\';
        path = L"Z:" + path;
    }
    return path;
}

std::wstring HostPath(const std::wstring& windowsPath)
{
    using UnixName = char* (CDECL*)(const WCHAR*);
    const auto toUnix = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix == nullptr)
        return windowsPath;
    char* unixName = toUnix(windowsPath.c_str());
    if (unixName == nullptr)
        return windowsPath;
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, unixName, -1, nullptr, 0);
    std::wstring result(length > 0 ? length - 1 : 0, L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, unixName, -1, result.data(), length);
    ::HeapFree(::GetProcessHeap(), 0, unixName);
    return result;
}

UnlistableFolder::UnlistableFolder(const std::wstring& path,
                                   const std::vector<std::pair<std::wstring, std::string>>& files)
    : m_path(path)
{
    const std::wstring staging = path.substr(0, path.rfind(L'\\')) + L"\\staging";
    if (!::CreateDirectoryW(staging.c_str(), nullptr))
        throw std::runtime_error("cannot make the folder to be renamed");
    for (const auto& [name, bytes] : files)
        WriteFileBytes(staging + L"\\" + name, bytes);
    if (!RunHostCommand(L"/bin/mv \"" + HostPath(staging) + L"\" \"" + HostPath(path) + L"\"",
                        [&] { return FileExists(path); }))
        throw std::runtime_error("the host did not rename the folder");
}

UnlistableFolder::~UnlistableFolder()
{
    const std::wstring listable = m_path.substr(0, m_path.rfind(L'\\')) + L"\\removed";
    RunHostCommand(L"/bin/mv \"" + HostPath(m_path) + L"\" \"" + HostPath(listable) + L"\"",
                   [&] { return !FileExists(m_path); });
    RunHostCommand(L"/bin/rm -rf \"" + HostPath(listable) + L"\"", [&] { return !FileExists(listable); });
}
