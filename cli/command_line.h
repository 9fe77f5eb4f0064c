// The command line of filecrc.exe:
//   filecrc generate FOLDER --version TEXT [--type zip|modules] [--json] [--progress|--no-progress] [--threads N]
//   filecrc verify FOLDER [--type zip|modules] [--json] [--quiet] [--progress|--no-progress] [--threads N]
//   filecrc verify FILE.sfv [--type zip|modules] [--json] [--quiet] [--progress|--no-progress] [--threads N]
//   filecrc diff OLD NEW [--json] [--quiet]
//   filecrc export SIDE OUT.sfv
//   filecrc --help
#pragma once

#include "framework/cstring.h"

#include <optional>

enum class Command { Help, Generate, Verify, Diff, Export };

struct CommandLine {
    Command command = Command::Help;
    // Texts exactly as given; empty when not given.
    CString folder;   // diff: OLD; export: SIDE
    CString newSide;  // diff: NEW; export: OUT
    CString version;
    std::optional<int> fileType;
    bool json = false;  // one JSON document on standard output instead of the text lines
    bool quiet = false; // verify: no line for a matching file; diff: none for an unchanged one
    // Forced on or off; unset: shown when standard error is a console.
    std::optional<bool> progress;
    // How many workers read and checksum at once; unset: one per processor.
    std::optional<unsigned> threads;
    // Set when the arguments cannot be understood: what is wrong with them.
    CString error;
};

CommandLine ParseCommandLine(int argc, const wchar_t* const* argv);

// The workers a command runs with: as given, or one per processor this
// process may use.
unsigned WorkersFor(const CommandLine& line);
