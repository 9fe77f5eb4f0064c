#include "archive/member_name.h"

#include "archive/extra_fields.h"
#include "archive/zip_records.h"
#include "formats/platform.h"

#include <zlib.h>

#include <algorithm>

namespace {

constexpr uint16_t kUnicodePathId = 0x7075;
constexpr unsigned char kUnicodePathVersion = 1;
constexpr size_t kUnicodePathHeader = 5; // version, then the CRC-32 of the stored name
// Hosts in the high byte of "version made by" whose writers store names in UTF-8.
constexpr unsigned kHostUnix = 3;
constexpr unsigned kHostMacOs = 19;

// The Unicode Path block's name, when it is there, of version 1, and made
// for these very stored bytes (a writer that renamed the entry later
// without updating the block leaves a CRC that no longer matches).
bool FromUnicodePath(const std::string& stored, const unsigned char* extra, size_t extraLength, std::wstring& name)
{
    ExtraBlock block;
    if (!FindExtraBlock(extra, extraLength, kUnicodePathId, block) || block.data == nullptr ||
        block.length < kUnicodePathHeader || block.data[0] != kUnicodePathVersion)
        return false;
    const uLong crc = crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(stored.data()),
                            static_cast<uInt>(stored.size()));
    if (zip::Le32(block.data + 1) != static_cast<uint32_t>(crc))
        return false;
    return DecodeNameBytes(reinterpret_cast<const char*>(block.data + kUnicodePathHeader),
                           block.length - kUnicodePathHeader, NameCodePage::Utf8, true, name) &&
           !name.empty();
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

bool HoldsControlCharacter(const std::string& bytes)
{
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; });
}

bool HoldsControlCharacter(const std::wstring& text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t ch) { return ch < 0x20 || ch == 0x7F; });
}
