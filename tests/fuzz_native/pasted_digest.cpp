// A digest pasted into the window or given to filecrc verify --digest
// (formats/pasted_digest): the input's bytes, two to a UTF-16 unit (low
// byte first), read as pasted text. A digest read is read again, the same,
// from blanks around the text, from its digits alone (grouped, upper case),
// behind its algorithm's tag, and as a list's line with the name read.
#include "formats/pasted_digest.h"
#include "property.h"

#include <cstdint>
#include <optional>
#include <string>

namespace {

std::u16string HexOf(const digests::PastedDigest& pasted)
{
    std::string hex;
    if (pasted.isCrc) {
        static const char kHex[] = "0123456789abcdef";
        for (int shift = 28; shift >= 0; shift -= 4)
            hex.push_back(kHex[pasted.crc >> shift & 0xF]);
    } else {
        hex = digests::HexText(pasted.digest);
    }
    return std::u16string(hex.begin(), hex.end());
}

std::u16string TagOf(const digests::PastedDigest& pasted)
{
    const std::string_view tag = pasted.isCrc ? std::string_view("CRC32") : digests::Tag(pasted.digest.algorithm);
    return std::u16string(tag.begin(), tag.end());
}

bool Same(const digests::PastedDigest& a, const digests::PastedDigest& b)
{
    return a.isCrc == b.isCrc && (a.isCrc ? a.crc == b.crc : a.digest == b.digest);
}

std::string CheckReadAgain(const digests::PastedDigest& read, const std::u16string& text, const char* form,
                           bool sameName)
{
    const std::optional<digests::PastedDigest> again = digests::ReadPastedDigest(text);
    if (!again)
        return std::string(form) + ": not read";
    if (!Same(read, *again))
        return std::string(form) + ": another digest";
    if (sameName && again->name != read.name)
        return std::string(form) + ": another name";
    return {};
}

std::string CheckForms(const digests::PastedDigest& read, const std::u16string& text)
{
    const std::u16string hex = HexOf(read);
    std::u16string upperGrouped;
    for (size_t at = 0; at < hex.size(); ++at)
        upperGrouped += std::u16string(at && at % 8 == 0 ? u" " : u"") +
                        static_cast<char16_t>(hex[at] >= u'a' ? hex[at] - u'a' + u'A' : hex[at]);
    if (std::string failure = CheckReadAgain(read, u" \r\n\t" + text + u"\r\n", "between blanks", true); !failure.empty())
        return failure;
    if (std::string failure = CheckReadAgain(read, upperGrouped, "its digits", false); !failure.empty())
        return failure;
    if (std::string failure = CheckReadAgain(read, TagOf(read) + u": " + hex, "behind its tag", false); !failure.empty())
        return failure;
    // A name of hex digits and blanks alone (a no-break space is one) makes
    // the line hex digits and blanks, which are read as one digest.
    bool plainName = !read.name.empty();
    bool hexName = true;
    for (char16_t unit : read.name) {
        plainName = plainName && unit >= 0x21 && unit != u'\\' && unit != u'(' && unit != u')' && unit != u'*';
        hexName = hexName && (digests::HexDigitValue(unit) >= 0 || digests::pasted::IsBlank(unit));
    }
    plainName = plainName && !hexName;
    if (plainName) {
        if (std::string failure = CheckReadAgain(read, hex + u"  " + read.name, "as a list's line", true); !failure.empty())
            return failure;
        if (std::string failure = CheckReadAgain(read, TagOf(read) + u" (" + read.name + u") = " + hex, "as a tag line", true);
            !failure.empty())
            return failure;
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t at = 0; at + 1 < size; at += 2)
        text.push_back(static_cast<char16_t>(data[at] | data[at + 1] << 8));
    const std::optional<digests::PastedDigest> read = digests::ReadPastedDigest(text);
    if (read)
        RequireHolds(CheckForms(*read, text));
    return 0;
}
