// Texts for the JSON reports: the program's UTF-16 texts as UTF-8.
#pragma once

#include <string>

// The UTF-8 form of `text`. A unit of an unpaired surrogate, which an NTFS
// name may hold and UTF-8 cannot, becomes the six characters "\uXXXX" (a
// backslash, "u" and four upper-case hexadecimal digits). No file name
// holds a backslash, so such a name stays told apart from every other.
std::string JsonText(const std::wstring& text);
