// What the command line asks of the benchmark beyond the x86_64 build's own
// figures; for a part that cannot be run here, the line that leaves it out
// says why.
#pragma once

#include <string>

struct Options {
    // The host programs it is timed against (make bench finds them on PATH).
    std::wstring sevenZip = L"/usr/bin/7z";
    std::wstring rhash = L"/usr/bin/rhash";
    std::wstring filecrc32, bound32, filecrc64;
    std::string shipped32LeftOut = "not asked for";
    std::wstring dropScript;
    std::string coldLeftOut = "not asked for";
    std::wstring modulesDir; // host folder of real modules for the archive part
    std::string modulesLeftOut = "not asked for";
    // Measured rounds of every part, for a quick look; 0: each part's own.
    int rounds = 0;

    int Rounds(int usual) const { return rounds > 0 ? rounds : usual; }

    bool Shipped32() const { return !filecrc32.empty(); }
    bool Cold() const { return !dropScript.empty(); }
};
