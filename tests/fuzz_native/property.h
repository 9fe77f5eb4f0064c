// A property of a reader that an input broke: told on standard error, then
// the process aborts, so that libFuzzer saves the input as a finding.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

inline void RequireHolds(const std::string& failure)
{
    if (failure.empty())
        return;
    std::fprintf(stderr, "==property violated== %s\n", failure.c_str());
    std::abort();
}
