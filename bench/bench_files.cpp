#include "bench_files.h"

#include "scoped_handle.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace {

bool IsHex8(const std::string& token)
{
    if (token.size() != 8)
        return false;
    for (char ch : token) {
        if (!std::isxdigit(static_cast<unsigned char>(ch)))
            return false;
    }
    return true;
}

} // namespace

void WriteWholeFile(const std::wstring& path, const std::vector<BYTE>& bytes)
{
    ScopedHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
    DWORD written = 0;
    if (!file.IsValid() ||
        !::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        throw std::runtime_error("cannot write " + Utf8(path));
}

void CreateFolder(const std::wstring& folder)
{
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        throw std::runtime_error("cannot create " + Utf8(folder));
}

size_t ReadWholeFile(const std::wstring& path, std::vector<BYTE>& buffer)
{
    ScopedHandle file(
        ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER length{};
    if (!file.IsValid() || !::GetFileSizeEx(file.Get(), &length) || uint64_t(length.QuadPart) > buffer.size())
        throw std::runtime_error("cannot open or size " + Utf8(path));
    DWORD read = 0;
    if (!::ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(length.QuadPart), &read, nullptr))
        throw std::runtime_error("cannot read " + Utf8(path));
    return read;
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

void WriteSmallFile(const std::wstring& path, const std::string& bytes)
{
    WriteWholeFile(path, std::vector<BYTE>(bytes.begin(), bytes.end()));
}

void WriteFileWhole(const std::wstring& path, const std::string& bytes)
{
    const std::wstring partial = path + L".part";
    WriteSmallFile(partial, bytes);
    if (!::MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        throw std::runtime_error("cannot put " + Utf8(path) + " in place");
}

CrcTable ReadManifestEntries(const std::wstring& manifestPath)
{
    ScopedHandle file(::CreateFileW(manifestPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER length{};
    if (!file.IsValid() || !::GetFileSizeEx(file.Get(), &length))
        throw std::runtime_error("cannot open the manifest " + Utf8(manifestPath));
    std::wstring text(static_cast<size_t>(length.QuadPart) / sizeof(wchar_t), L'\0');
    DWORD read = 0;
    if (!::ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr))
        throw std::runtime_error("cannot read the manifest " + Utf8(manifestPath));
    text.resize(read / sizeof(wchar_t));

    CrcTable entries;
    size_t start = (!text.empty() && text[0] == 0xFEFF) ? 1 : 0;
    while (start < text.size()) {
        size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring line = text.substr(start, end - start);
        const size_t separator = line.rfind(L';');
        if (separator != std::wstring::npos)
            entries[line.substr(0, separator)] = static_cast<uint32_t>(std::wcstoul(line.c_str() + separator + 1, nullptr, 10));
        start = end + 2;
    }
    return entries;
}

CrcTable ParseHexReport(const std::string& report, const CrcTable& known)
{
    CrcTable found;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string token; words >> token;)
            tokens.push_back(token);
        std::wstring name;
        std::string hex;
        for (const std::string& token : tokens) {
            if (known.count(Wide(token)))
                name = Wide(token);
            else if (hex.empty() && IsHex8(token)) // 7-Zip's size column follows it
                hex = token;
        }
        if (!name.empty() && !hex.empty())
            found[name] = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
    }
    return found;
}

void CheckChecksums(const CrcTable& found, const CrcTable& expected, const char* who)
{
    for (const auto& [name, crc] : expected) {
        const auto entry = found.find(name);
        if (entry == found.end())
            throw std::runtime_error(std::string(who) + " did not report " + Utf8(name));
        if (entry->second != crc)
            throw std::runtime_error(std::string(who) + " gave a wrong checksum for " + Utf8(name));
    }
}

double MiB(size_t bytes)
{
    return double(bytes) / (1 << 20);
}

double Now()
{
    static const double frequency = [] {
        LARGE_INTEGER value{};
        ::QueryPerformanceFrequency(&value);
        return double(value.QuadPart);
    }();
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) / frequency;
}

std::string Utf8(const std::wstring& text)
{
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(length > 0 ? length - 1 : 0, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), length, nullptr, nullptr);
    return result;
}

std::wstring Wide(const std::string& utf8)
{
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring result(length > 0 ? length - 1 : 0, L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, result.data(), length);
    return result;
}
