#include "formats/file_names.h"

#include <algorithm>

namespace names {

namespace {

template <typename Unit>
bool IsSeparator(Unit unit)
{
    return unit == Unit('\\') || unit == Unit('/');
}

template <typename Unit>
Unit Upper(Unit unit)
{
    return unit >= Unit('a') && unit <= Unit('z') ? static_cast<Unit>(unit - Unit('a') + Unit('A')) : unit;
}

// A part the system takes for a device wherever it stands: the part before
// its first dot, less trailing blanks, is CON, PRN, AUX, NUL, CONIN$,
// CONOUT$, or COM or LPT with a digit from 1 to 9 (superscripts too).
template <typename Unit>
bool IsDevice(std::basic_string_view<Unit> part)
{
    std::basic_string_view<Unit> stem = part.substr(0, part.find(Unit('.')));
    while (!stem.empty() && stem.back() == Unit(' '))
        stem.remove_suffix(1);
    // No device name is longer than seven characters: most names stop here.
    constexpr size_t kLongest = 7;
    if (stem.size() < 3 || stem.size() > kLongest)
        return false;
    char16_t upper[kLongest];
    for (size_t at = 0; at < stem.size(); ++at)
        upper[at] = static_cast<char16_t>(Upper(stem[at]));
    const std::u16string_view name(upper, stem.size());
    for (std::u16string_view device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"})
        if (name == device)
            return true;
    if (name.size() != 4 || (name.substr(0, 3) != u"COM" && name.substr(0, 3) != u"LPT"))
        return false;
    const char16_t number = name[3];
    return (number >= u'1' && number <= u'9') || number == u'\u00B9' || number == u'\u00B2' || number == u'\u00B3';
}

template <typename Unit>
bool IsInvalidInPart(Unit unit)
{
    switch (static_cast<char32_t>(unit)) {
    case U'*':
    case U'?':
    case U'"':
    case U'<':
    case U'>':
    case U'|':
    case U':':
    case U'\\':
    case U'/':
        return true;
    default:
        return IsControlCharacter(static_cast<char32_t>(unit));
    }
}

// One part of a name: a file's or a folder's name.
template <typename Unit>
NameFault CheckPart(std::basic_string_view<Unit> part)
{
    if (part.empty())
        return NameFault::EmptyPart;
    const bool dotsAndBlanks = std::all_of(part.begin(), part.end(), [](Unit unit) { return unit == Unit('.') || unit == Unit(' '); });
    if (dotsAndBlanks)
        return part.find(Unit('.')) == std::basic_string_view<Unit>::npos ? NameFault::Empty : NameFault::Parent;
    if (std::any_of(part.begin(), part.end(), IsInvalidInPart<Unit>))
        return NameFault::InvalidCharacter;
    return IsDevice(part) ? NameFault::Device : NameFault::None;
}

template <typename Unit>
NameFault CheckOneName(std::basic_string_view<Unit> name)
{
    if (name.empty())
        return NameFault::Empty;
    if (std::any_of(name.begin(), name.end(), IsSeparator<Unit>))
        return IsSeparator(name.front()) ? NameFault::Absolute : NameFault::InvalidCharacter;
    if (name.find(Unit(':')) != std::basic_string_view<Unit>::npos)
        return NameFault::Drive;
    return CheckPart(name);
}

} // namespace

NameFault CheckFileName(std::wstring_view name)
{
    return CheckOneName(name);
}

NameFault CheckFileName(std::u16string_view name)
{
    return CheckOneName(name);
}

NameFault CheckListedName(std::u16string_view name)
{
    while (!name.empty() && (name.back() == u' ' || name.back() == u'\t'))
        name.remove_suffix(1);
    if (name.empty())
        return NameFault::Empty;
    if (IsSeparator(name.front()))
        return NameFault::Absolute;
    if (name.find(u':') != std::u16string_view::npos)
        return NameFault::Drive;
    for (size_t start = 0;;) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        const NameFault fault = CheckPart(name.substr(start, end - start));
        if (fault != NameFault::None)
            return fault;
        if (end == name.size())
            return NameFault::None;
        start = end + 1;
    }
}

bool HoldsArchiveControlCharacter(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char ch) {
        return IsControlCharacter(static_cast<unsigned char>(ch)) || ch == 0x7F;
    });
}

bool HoldsArchiveControlCharacter(std::wstring_view text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t ch) { return IsControlCharacter(static_cast<char32_t>(ch)) || ch == 0x7F; });
}

} // namespace names
