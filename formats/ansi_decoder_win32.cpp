#include "formats/ansi_decoder.h"

#include <windows.h>

#include <climits>

namespace sfv {

bool DecodeAnsi(std::string_view bytes, std::u16string& text)
{
    if (bytes.empty())
        return true;
    if (bytes.size() > INT_MAX / 2)
        return false;
    const int count = static_cast<int>(bytes.size());
    const int units = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), count, nullptr, 0);
    if (units <= 0)
        return false;
    const size_t at = text.size();
    text.resize(at + static_cast<size_t>(units));
    return ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), count,
                                 reinterpret_cast<wchar_t*>(&text[at]), units) == units;
}

unsigned AnsiCodePage()
{
    return ::GetACP();
}

} // namespace sfv
