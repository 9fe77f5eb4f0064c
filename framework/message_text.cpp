#include "framework/message_text.h"

#include <string>

CString FormatText(UINT id, std::initializer_list<CString> arguments)
{
    CString pattern;
    pattern.LoadString(id);
    const std::wstring& source = pattern.Str();
    std::wstring text;
    for (size_t at = 0; at < source.size(); ++at) {
        const wchar_t next = at + 1 < source.size() ? source[at + 1] : L'\0';
        const size_t index = static_cast<size_t>(next - L'1');
        if (source[at] == L'%' && next >= L'1' && next <= L'9' && index < arguments.size()) {
            text += arguments.begin()[index].Str();
            ++at;
        } else {
            text += source[at];
        }
    }
    return CString(text.c_str(), text.size());
}

CString NumberText(unsigned long long value)
{
    return CString(std::to_wstring(value).c_str());
}
