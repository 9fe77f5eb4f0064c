// The command line of filecrcw.exe:
//   filecrcw [PATH [--type zip|modules]]
//   filecrcw --register [--quiet]
//   filecrcw --unregister [--quiet]
// --quiet (for installers) shows no message box: the exit code alone tells
// success (0) or failure (1).
#pragma once

#include "framework/cstring.h"

#include <optional>

struct ViewerOptions {
    enum class Action { Show, Register, Unregister };
    Action action = Action::Show;
    bool quiet = false; // --register or --unregister without a message box
    CString path; // empty: the window opens empty and asks for one
    std::optional<int> fileType;
    // Set when the arguments cannot be understood: the argument at fault.
    CString error;
};

ViewerOptions ParseViewerOptions(int argc, const wchar_t* const* argv);
