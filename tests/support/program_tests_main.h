// The main function of a test program that drives built programs: it takes
// their paths as its arguments, in the order given, then runs the tests.
#pragma once

#include <initializer_list>
#include <string>

struct ProgramArgument {
    const char* usageName; // how the usage line names the argument
    std::wstring* path;    // receives the program's Windows path
};

// Returns 2 after a usage line when an argument is missing, else the
// tests' result.
int RunProgramTests(int argc, char** argv, std::initializer_list<ProgramArgument> programs);
