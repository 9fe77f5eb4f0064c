#include "fixtures.h"

#include "bench_files.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Calls `visit` with the full path and data of each entry of `folder` but
// "." and "..".
template <typename Visit>
void ForEachEntry(const std::wstring& folder, Visit visit)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            visit(folder + L"\\" + name, found);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// The folder the fixtures are named from.
std::wstring& FixtureRoot()
{
    static std::wstring root;
    return root;
}

// "archive-modules/release.zip": the fixture's path under the fixture folder.
std::string ShortName(const std::wstring& path)
{
    const std::wstring& root = FixtureRoot();
    std::wstring name = path;
    if (!root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == L'\\')
        name = path.substr(root.size() + 1);
    for (wchar_t& ch : name)
        if (ch == L'\\')
            ch = L'/';
    return Utf8(name);
}

// xorshift64*: fast, and different for every file.
void FillPseudoRandom(std::vector<BYTE>& bytes, uint64_t seed)
{
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t at = 0; at < bytes.size(); at += sizeof(uint64_t)) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        const uint64_t word = state * 0x2545F4914F6CDD1Dull;
        std::memcpy(bytes.data() + at, &word, std::min(sizeof word, bytes.size() - at));
    }
}

bool HasLength(const std::wstring& path, size_t length)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return false;
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && data.nFileSizeHigh == 0 &&
           data.nFileSizeLow == length;
}

std::wstring FixtureName(const wchar_t* prefix, int index)
{
    wchar_t number[16] = {};
    ::wsprintfW(number, L"%04d", index);
    return std::wstring(prefix) + number + L".zip";
}

} // namespace

FixtureFolder PrepareFixture(const std::wstring& path, const wchar_t* prefix, int count, size_t fileSize,
                             uint32_t seed, int& written)
{
    FixtureFolder folder;
    folder.path = path;
    folder.fileSize = fileSize;
    for (int index = 0; index < count; ++index)
        folder.names.push_back(FixtureName(prefix, index));
    std::vector<BYTE> bytes(fileSize);
    const auto write = [&](const std::wstring& in, int index) {
        FillPseudoRandom(bytes, (uint64_t(seed) << 32) | uint32_t(index));
        WriteWholeFile(in + L"\\" + folder.names[static_cast<size_t>(index)], bytes);
    };
    char what[96];
    std::snprintf(what, sizeof what, "%d files of %zu KiB (%.0f MB)", count, fileSize / 1024,
                  double(fileSize) * count / 1e6);
    written = count;
    if (MakeFixture(path, what, [&](const std::wstring& partial) {
            CreateFolder(partial);
            for (int index = 0; index < count; ++index)
                write(partial, index);
        }))
        return folder;
    // A folder that is there is whole, but for one made file by file before
    // fixtures were made whole: a file an interrupted run cut short has the
    // wrong length, and is written again.
    written = 0;
    for (int index = 0; index < count; ++index) {
        if (!HasLength(path + L"\\" + folder.names[static_cast<size_t>(index)], fileSize)) {
            write(path, index);
            ++written;
        }
    }
    return folder;
}

void NameFixturesFrom(const std::wstring& root)
{
    FixtureRoot() = root;
}

void FixtureNote(const std::wstring& path, const std::string& text)
{
    std::printf("fixture: %s: %s\n", ShortName(path).c_str(), text.c_str());
    std::fflush(stdout);
}

bool MakeFixture(const std::wstring& path, const std::string& what,
                 const std::function<void(const std::wstring& partial)>& make)
{
    if (Exists(path))
        return false;
    const std::wstring partial = path + L".part";
    if (Exists(partial)) {
        FixtureNote(path, "an earlier run left it unfinished; made again");
        RemovePath(partial);
    }
    FixtureNote(path, "making " + what);
    const double start = Now();
    try {
        make(partial);
    } catch (...) {
        RemovePath(partial);
        throw;
    }
    if (!::MoveFileW(partial.c_str(), path.c_str()))
        throw std::runtime_error("cannot put " + Utf8(partial) + " in place");
    FixtureNote(path, "made, " + Megabytes(BytesOf(path)) + " in " + Duration(Now() - start));
    return true;
}

Progress FixtureProgress(const std::wstring& partial)
{
    return [partial](double seconds) {
        FixtureNote(partial, "still being made, " + Megabytes(BytesOf(partial)) + " so far, " + Duration(seconds));
    };
}

uint64_t BytesOf(const std::wstring& path)
{
    if (!IsFolder(path)) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
            return 0;
        return uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    }
    uint64_t bytes = 0;
    ForEachEntry(path, [&](const std::wstring& entry, const WIN32_FIND_DATAW&) { bytes += BytesOf(entry); });
    return bytes;
}

void RemovePath(const std::wstring& path)
{
    if (!IsFolder(path)) {
        ::DeleteFileW(path.c_str());
        return;
    }
    ForEachEntry(path, [](const std::wstring& entry, const WIN32_FIND_DATAW&) { RemovePath(entry); });
    if (!::RemoveDirectoryW(path.c_str()))
        throw std::runtime_error("cannot remove " + Utf8(path));
}

std::string Megabytes(uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f MB", bytes / 1e6);
    return text;
}
