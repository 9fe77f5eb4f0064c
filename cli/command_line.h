// The command line of filecrc.exe:
//   filecrc generate FOLDER --version TEXT [--type zip|modules]
//   filecrc verify FOLDER [--type zip|modules]
//   filecrc --help
#pragma once

#include "framework/cstring.h"

#include <optional>

enum class Command { Help, Generate, Verify };

struct CommandLine {
    Command command = Command::Help;
    // Texts exactly as given; empty when not given.
    CString folder;
    CString version;
    std::optional<int> fileType;
    // Set when the arguments cannot be understood: what is wrong with them.
    CString error;
};

CommandLine ParseCommandLine(int argc, const wchar_t* const* argv);
