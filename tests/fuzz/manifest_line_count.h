// How many lines a manifest's bytes hold, as its reader counts them.
#pragma once

#include <string>

// The number of lines of a manifest's bytes: its CR LF pairs, and one more
// when anything follows the last of them (or when there is none at all).
// Bytes without the UTF-16LE byte order mark count as one line.
int LinesOf(const std::string& bytes);
