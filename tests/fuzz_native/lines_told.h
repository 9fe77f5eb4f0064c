// Whether a list reader told each line at most once and in the file's
// order, as entries and refused lines together: a property the SFV and the
// digest-list targets share.
#pragma once

#include <string>
#include <vector>

template <typename Entry, typename BadLine>
std::string CheckLinesTold(const std::vector<Entry>& entries, const std::vector<BadLine>& badLines)
{
    int last = 0;
    size_t entry = 0, bad = 0;
    while (entry < entries.size() || bad < badLines.size()) {
        const bool takeEntry = bad == badLines.size() || (entry < entries.size() && entries[entry].line < badLines[bad].line);
        const int line = takeEntry ? entries[entry++].line : badLines[bad++].line;
        if (line <= last)
            return "line " + std::to_string(line) + " told after line " + std::to_string(last);
        last = line;
    }
    return {};
}
