// The command line of filecrcw.exe:
//   filecrcw [PATH [--type zip|modules]]
//   filecrcw FILE --digest TEXT
//   filecrcw --one-file FILE
//   filecrcw --register
//   filecrcw --unregister
#pragma once

#include "framework/cstring.h"

#include <optional>

struct ViewerOptions {
    enum class Action { Show, Register, Unregister };
    Action action = Action::Show;
    CString path; // empty: the window opens empty and asks for one
    std::optional<int> fileType;
    // A published hash to compare the one file `path` with.
    std::optional<CString> digest;
    // `path` shown as one file with its digests, whatever it is.
    bool oneFile = false;
    // Set when the arguments cannot be understood: the argument at fault.
    CString error;
};

ViewerOptions ParseViewerOptions(int argc, const wchar_t* const* argv);
