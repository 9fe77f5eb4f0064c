#include "formats/case_fold.h"

#include "formats/platform.h"

void AppendCaseFolded(std::wstring_view name, std::wstring& folded)
{
    const size_t at = folded.size();
    folded.append(name);
    wchar_t* units = folded.data() + at;
    // Most names are ASCII, where upper case is a-z to A-Z alone: no call
    // into the system for them.
    bool ascii = true;
    for (size_t unit = 0; unit < name.size() && ascii; ++unit) {
        if (units[unit] >= 0x80)
            ascii = false;
        else if (units[unit] >= L'a' && units[unit] <= L'z')
            units[unit] = static_cast<wchar_t>(units[unit] - L'a' + L'A');
    }
    if (!ascii)
        UpperCaseUnits(name.data(), units, name.size());
}

std::wstring CaseFolded(const wchar_t* name)
{
    std::wstring folded;
    AppendCaseFolded(name, folded);
    return folded;
}
