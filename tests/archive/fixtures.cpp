#include "fixtures.h"

#include "temp_folder.h"

#include <windows.h>

#include <cstdlib>
#include <sstream>

namespace {

std::wstring FromUtf8(const std::string& text)
{
    std::wstring wide(static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                                  nullptr, 0)),
                      L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          static_cast<int>(wide.size()));
    return wide;
}

} // namespace

std::wstring FixturePath(const wchar_t* kind, const std::wstring& file)
{
    return g_fixtureFolder + L"\\" + kind + L"\\" + file;
}

std::map<std::wstring, ListedMember> ListingOf(const std::wstring& archivePath)
{
    std::map<std::wstring, ListedMember> members;
    const std::string text = ReadFileBytes(archivePath + L".tsv");
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t first = line.find('\t');
        const size_t second = line.find('\t', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        ListedMember& member = members[FromUtf8(line.substr(0, first))];
        member.size = std::strtoull(line.c_str() + first + 1, nullptr, 10);
        member.crc = static_cast<uint32_t>(std::strtoul(line.c_str() + second + 1, nullptr, 10));
    }
    return members;
}
