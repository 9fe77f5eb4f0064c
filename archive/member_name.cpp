#include "archive/member_name.h"

#include "archive/extra_meaning.h"
#include "archive/zip_records.h"

#include <windows.h>

#include <algorithm>

namespace {

// Python's zipfile reads unmarked names in code page 437, whatever the system.
constexpr UINT kCodePage437 = 437;
// Hosts in the high byte of "version made by" whose writers store names in UTF-8.
constexpr unsigned kHostUnix = 3;
constexpr unsigned kHostMacOs = 19;

// The bytes in `codePage`, or false when `strict` and they do not decode.
bool Decode(const char* text, size_t length, UINT codePage, bool strict, std::wstring& name)
{
    name.clear();
    if (length == 0)
        return true;
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    const int count = static_cast<int>(length); // names are at most 65,535 bytes
    const int wide = ::MultiByteToWideChar(codePage, flags, text, count, nullptr, 0);
    if (wide <= 0)
        return false;
    name.resize(static_cast<size_t>(wide));
    ::MultiByteToWideChar(codePage, flags, text, count, name.data(), wide);
    return true;
}

// The Unicode Path block's name, when it is there, of version 1, and made
// for these very stored bytes (a writer that renamed the entry later
// without updating the block leaves a CRC that no longer matches).
bool FromUnicodePath(const std::string& stored, const unsigned char* extra, size_t extraLength, std::wstring& name)
{
    ExtraBlock block;
    if (!FindUnicodePath(stored, extra, extraLength, block))
        return false;
    return Decode(reinterpret_cast<const char*>(block.data + kUnicodePathName), block.length - kUnicodePathName,
                  CP_UTF8, true, name) &&
           !name.empty();
}

void AddReading(std::vector<std::wstring>& readings, const std::wstring& name)
{
    if (std::find(readings.begin(), readings.end(), name) == readings.end())
        readings.push_back(name);
}

} // namespace

std::wstring DecodeMemberName(const std::string& stored, uint16_t flags, uint16_t versionMadeBy,
                              const unsigned char* extra, size_t extraLength)
{
    std::wstring name;
    const unsigned host = versionMadeBy >> 8;
    const bool madeOnUnix = host == kHostUnix || host == kHostMacOs;
    if (flags & zip::kFlagUtf8)
        Decode(stored.data(), stored.size(), CP_UTF8, false, name);
    else if (!FromUnicodePath(stored, extra, extraLength, name) &&
             !(madeOnUnix && Decode(stored.data(), stored.size(), CP_UTF8, true, name)))
        Decode(stored.data(), stored.size(), CP_OEMCP, false, name);
    std::replace(name.begin(), name.end(), L'\\', L'/');
    return name;
}

std::vector<std::wstring> NameReadings(const std::string& stored, uint16_t flags, const unsigned char* extra,
                                       size_t extraLength)
{
    std::vector<std::wstring> readings;
    std::wstring name;
    if (flags & zip::kFlagUtf8) {
        Decode(stored.data(), stored.size(), CP_UTF8, false, name);
        readings.push_back(name);
        return readings;
    }
    if (FromUnicodePath(stored, extra, extraLength, name))
        AddReading(readings, name);
    if (Decode(stored.data(), stored.size(), CP_UTF8, true, name))
        AddReading(readings, name);
    for (UINT codePage : {UINT(CP_OEMCP), kCodePage437}) {
        Decode(stored.data(), stored.size(), codePage, false, name);
        AddReading(readings, name);
    }
    return readings;
}

bool UnicodePathNames(const std::string& stored, const unsigned char* extra, size_t extraLength, std::wstring& name)
{
    return FromUnicodePath(stored, extra, extraLength, name);
}

bool HoldsControlCharacter(const std::string& bytes)
{
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; });
}

bool HoldsControlCharacter(const std::wstring& text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t ch) { return ch < 0x20 || ch == 0x7F; });
}
