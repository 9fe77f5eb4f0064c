// The program's own version, as its version resource gives it ("1.0.0.1"),
// read through the resource functions alone (no version.dll).
#pragma once

#include "framework/cstring.h"

// Empty when the program has no version resource.
CString AfxProgramVersion();
