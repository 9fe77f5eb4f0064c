#pragma once

#include "program_driver.h"

// The Quillfen.exe under test.
extern std::wstring g_programPath;
