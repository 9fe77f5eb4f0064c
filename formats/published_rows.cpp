#include "formats/published_rows.h"

namespace published {

namespace {

char16_t FoldedAscii(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

} // namespace

bool IsBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t';
}

std::u16string_view TrimmedEnd(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::u16string_view Trimmed(std::u16string_view text)
{
    text = TrimmedEnd(text);
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

size_t FirstNonBlank(const std::vector<Line>& lines, size_t from)
{
    while (from < lines.size() && Trimmed(lines[from].text).empty())
        ++from;
    return from;
}

bool StartsWithNoCase(std::u16string_view text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (size_t at = 0; at < word.size(); ++at)
        if (FoldedAscii(text[at]) != FoldedAscii(static_cast<char16_t>(static_cast<unsigned char>(word[at]))))
            return false;
    return true;
}

bool EqualsNoCase(std::u16string_view text, std::string_view word)
{
    return text.size() == word.size() && StartsWithNoCase(text, word);
}

} // namespace published
