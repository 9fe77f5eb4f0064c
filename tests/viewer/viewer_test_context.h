#pragma once

#include <string>

// The filecrcw.exe under test.
extern std::wstring g_filecrcwPath;
