#pragma once

#include <string>

// The shipped 32-bit Quillfen.exe, filecrc.exe and filecrcw.exe under test.
extern std::wstring g_shippedQuillfen;
extern std::wstring g_shippedFilecrc;
extern std::wstring g_shippedFilecrcw;
