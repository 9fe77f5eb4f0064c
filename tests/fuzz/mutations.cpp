#include "mutations.h"

#include "temp_folder.h"

#include <algorithm>

namespace {

const std::string kLineEnd("\r\0\n\0", 4);
// Inputs grow no larger than this; a larger one starts again from a seed.
constexpr size_t kLargestInput = 4u << 20;
// Larger inputs are tried, but not kept as bases: they would slow every
// input made from them.
constexpr size_t kLargestBase = 64u << 10;

// Checksum texts at and past the edges of what may stand there.
const wchar_t* const kChecksums[] = {L"0",  L"4294967295", L"4294967296", L"9999999999", L"10000000000", L"00",
                                     L"01", L"+1",         L"-1",         L" 1",         L"1 ",          L"",
                                     L"1e3", L"0x1F",      L"\xFF11",     L"\x0661",     L"18446744073709551617"};

// Names that lead elsewhere than to a file of the folder, or that no folder
// listing reports, in the spellings the system accepts.
const wchar_t* const kNames[] = {
    L"CON",          L"con",           L"Con.zip",      L"CON .zip",      L"con.tar.zip",   L"NUL",
    L"nul.dll",      L"AUX.exe",       L"prn.zip",      L"COM1",          L"com9.zip",      L"COM\u00B9.zip",
    L"lpt\u00B2",    L"LPT3.exe",      L"CONIN$",       L"conout$.zip",   L"CLOCK$",        L"COM0.zip",
    L".",            L"..",            L"...",          L"..\\a.zip",     L"../a.zip",      L"sub\\a.zip",
    L"sub/a.zip",    L"C:a.zip",       L"C:\\a.zip",    L"\\\\?\\C:\\a.zip", L"\\\\.\\PhysicalDrive0", L"\\\\server\\share\\a.zip",
    L"a.zip::$DATA", L"a.zip:stream",  L"a.zip.",       L"a.zip ",        L"a.zip. .",      L" a.zip",
    L"A~1.ZIP",      L"*.zip",         L"?.zip",        L"a<b.zip",       L"a>b.zip",       L"a\"b.zip",
    L"a|b.zip",      L"a\tb.zip",      L"a\x7F.zip",    L"\xD800.zip",    L"\xDC00",        L"a;b;c.zip",
    L"Version:x",    L"Folder:y",      L"\xFEFF.zip",   L"a\x0085.zip",   L"\x3000.zip",    L"a\u2024zip",
};

// Whole lines put in place of one.
const wchar_t* const kLines[] = {L"",          L"Version:",        L"Version:2", L"version:2", L"Folder:",
                                 L"Folder:D:\\", L"folder:D:\\",   L";",        L";1",        L"a.zip",
                                 L"a.zip;",     L"a.zip;1;",       L"Version:1;2", L"Folder:a;1", L"\xFEFFVersion:1"};

std::string Units(const std::wstring& text)
{
    return Utf16Bytes(text);
}

// The byte offsets of every CR LF that ends a line.
std::vector<size_t> LineEnds(const std::string& input)
{
    std::vector<size_t> ends;
    for (size_t at = 2; at + 4 <= input.size(); at += 2)
        if (input.compare(at, 4, kLineEnd) == 0)
            ends.push_back(at);
    return ends;
}

// The byte offset of the last ";" of the line from `start` to `end`, or npos.
size_t LastSeparator(const std::string& input, size_t start, size_t end)
{
    size_t separator = std::string::npos;
    for (size_t at = start; at + 2 <= end; at += 2)
        if (input[at] == ';' && input[at + 1] == '\0')
            separator = at;
    return separator;
}

} // namespace

ManifestMutator::ManifestMutator(std::vector<std::string> seeds, uint64_t seed)
    : SeededMutator(std::move(seeds), seed, "\xFF\xFE", kLargestBase, kLargestInput)
{
}

size_t ManifestMutator::UnitOffset(const std::string& input)
{
    const size_t units = input.size() > 2 ? (input.size() - 2) / 2 : 0;
    return 2 + 2 * Below(units + 1);
}

void ManifestMutator::MutateOnce(std::string& input)
{
    const std::vector<size_t> ends = LineEnds(input);
    // A random line: its start, and its end at its CR LF.
    const bool hasLine = !ends.empty();
    size_t start = 2, end = 2;
    if (hasLine) {
        const size_t index = Below(ends.size());
        start = index == 0 ? 2 : ends[index - 1] + 4;
        end = ends[index];
    }
    static const std::string telling("\0\xFF\xFE\r\n;:09\\. \xD8\xDC", 14);
    const size_t kind = Below(15);
    if (kind < kByteChanges)
        return ChangeBytes(kind, input, telling, 4);
    switch (kind) {
    case 6: { // change line ends: one or all
        static const char* const others[] = {"\n\0", "\r\0", "\r\0\r\0\n\0", "\n\0\r\0", "", "\r\0\n\0\r\0\n\0"};
        static const size_t lengths[] = {2, 2, 6, 4, 0, 8};
        const size_t choice = Below(6);
        const std::string with(others[choice], lengths[choice]);
        if (ends.empty())
            break;
        if (Below(4) == 0) {
            for (auto end = ends.rbegin(); end != ends.rend(); ++end)
                input.replace(*end, 4, with);
        } else {
            input.replace(ends[Below(ends.size())], 4, with);
        }
        break;
    }
    case 7: { // an unpaired surrogate
        const wchar_t unit = static_cast<wchar_t>((Below(2) ? 0xD800 : 0xDC00) + Below(0x400));
        input.insert(std::min(UnitOffset(input), input.size()), Units(std::wstring(1, unit)));
        break;
    }
    case 8: { // another byte order mark, or none
        static const char* const marks[] = {"\xFE\xFF", "\xEF\xBB\xBF", "", "\xFF\xFE\xFF\xFE", "\xFF\xFE\0\0", "\xFF"};
        static const size_t lengths[] = {2, 3, 0, 4, 4, 1};
        const size_t choice = Below(6);
        input.replace(0, std::min<size_t>(2, input.size()), std::string(marks[choice], lengths[choice]));
        break;
    }
    case 9: { // a checksum at or past its limits
        if (!hasLine)
            break;
        const size_t separator = LastSeparator(input, start, end);
        const std::string digits = Units(kChecksums[Below(std::size(kChecksums))]);
        if (separator == std::string::npos)
            input.insert(end, Units(L";") + digits);
        else
            input.replace(separator + 2, end - separator - 2, digits);
        break;
    }
    case 10: { // a very long name or line
        static const size_t lengths[] = {258, 259, 260, 1000, 65536, 1u << 20};
        const size_t length = lengths[Below(16) == 0 ? 4 + Below(2) : Below(4)];
        input.insert(std::min(UnitOffset(input), input.size()), Units(std::wstring(length, L'n')));
        break;
    }
    case 11: { // many lines: one line over and over
        if (!hasLine)
            break;
        const std::string line = input.substr(start, end + 4 - start);
        std::string copies;
        for (size_t n = 1 + Below(Below(16) == 0 ? 20000 : 10); n > 0 && copies.size() < kLargestInput / 2; --n)
            copies += line;
        input.insert(end + 4, copies);
        break;
    }
    case 12: { // a name the system would take elsewhere, or no listing gives
        if (!hasLine)
            break;
        const size_t separator = std::min(LastSeparator(input, start, end), end);
        input.replace(start, separator - start, Units(kNames[Below(std::size(kNames))]));
        break;
    }
    case 13: { // a whole line in place of another
        if (!hasLine)
            break;
        input.replace(start, end - start, Units(kLines[Below(std::size(kLines))]));
        break;
    }
    default: // an odd byte count
        if (!input.empty())
            input.erase(Below(input.size()), 1);
        else
            input.push_back('\xFF');
        break;
    }
}
