// The ANSI code page of an SFV file's reading, in the native build: code
// page 936, that of the Chinese Windows the tool is made for, through the
// same conversion as archive members' names.
#include "formats/ansi_decoder.h"

#include "formats/platform.h"

namespace sfv {

bool DecodeAnsi(std::string_view bytes, std::u16string& text)
{
    std::wstring units;
    if (!DecodeNameBytes(bytes.data(), bytes.size(), NameCodePage::Oem, true, units))
        return false;
    for (wchar_t unit : units)
        text.push_back(static_cast<char16_t>(unit));
    return true;
}

unsigned AnsiCodePage()
{
    return 936;
}

} // namespace sfv
