#include "archive/member_name.h"

#include "archive/extra_meaning.h"
#include "archive/zip_records.h"
#include "formats/platform.h"

#include <algorithm>

namespace {

// Hosts in the high byte of "version made by" whose writers store names in UTF-8.
constexpr unsigned kHostUnix = 3;
constexpr unsigned kHostMacOs = 19;

// The Unicode Path block's name, when it is there, of version 1, and made
// for these very stored bytes (a writer that renamed the entry later
// without updating the block leaves a CRC that no longer matches).
bool FromUnicodePath(const std::string& stored, const unsigned char* extra, size_t extraLength, std::wstring& name)
{
    ExtraBlock block;
    if (!FindUnicodePath(stored, extra, extraLength, block))
        return false;
    return DecodeNameBytes(reinterpret_cast<const char*>(block.data + kUnicodePathName),
                           block.length - kUnicodePathName, NameCodePage::Utf8, true, name) &&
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
        DecodeNameBytes(stored.data(), stored.size(), NameCodePage::Utf8, false, name);
    else if (!FromUnicodePath(stored, extra, extraLength, name) &&
             !(madeOnUnix && DecodeNameBytes(stored.data(), stored.size(), NameCodePage::Utf8, true, name)))
        DecodeNameBytes(stored.data(), stored.size(), NameCodePage::Oem, false, name);
    std::replace(name.begin(), name.end(), L'\\', L'/');
    return name;
}

std::vector<std::wstring> NameReadings(const std::string& stored, uint16_t flags, const unsigned char* extra,
                                       size_t extraLength)
{
    std::vector<std::wstring> readings;
    std::wstring name;
    if (flags & zip::kFlagUtf8) {
        DecodeNameBytes(stored.data(), stored.size(), NameCodePage::Utf8, false, name);
        readings.push_back(name);
        return readings;
    }
    if (FromUnicodePath(stored, extra, extraLength, name))
        AddReading(readings, name);
    if (DecodeNameBytes(stored.data(), stored.size(), NameCodePage::Utf8, true, name))
        AddReading(readings, name);
    // The system's OEM code page (Explorer, 7-Zip, Info-ZIP on Windows), then
    // code page 437, in which Python's zipfile reads them whatever the system.
    for (NameCodePage codePage : {NameCodePage::Oem, NameCodePage::Cp437}) {
        DecodeNameBytes(stored.data(), stored.size(), codePage, false, name);
        AddReading(readings, name);
    }
    return readings;
}

bool UnicodePathNames(const std::string& stored, const unsigned char* extra, size_t extraLength, std::wstring& name)
{
    return FromUnicodePath(stored, extra, extraLength, name);
}
