#pragma once

#include <string>

// The shipped 32-bit Quillfen.exe and filecrc.exe under test.
extern std::wstring g_shippedQuillfen;
extern std::wstring g_shippedFilecrc;
