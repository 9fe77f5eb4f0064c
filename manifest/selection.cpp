#include "manifest/selection.h"

#include <cwchar>

namespace {

// True when the first occurrence of `text` in `name` is not at its start.
bool FirstFoundPastStart(const wchar_t* name, const wchar_t* text)
{
    const wchar_t* found = wcsstr(name, text);
    return found != nullptr && found != name;
}

} // namespace

bool IsSelectedFile(const wchar_t* name, int fileType)
{
    if (fileType == FileTypeZip)
        return FirstFoundPastStart(name, L".zip");
    return FirstFoundPastStart(name, L".dll") || FirstFoundPastStart(name, L".exe");
}
