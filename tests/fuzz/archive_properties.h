// What must hold for every input of the ZIP reader, however it came about.
#pragma once

#include "campaign.h"

#include <string>

// Reads the directory of `bytes` from `placed` (the same bytes, placed where
// a read past their end faults) and checks every member of an accepted one:
// nothing is read outside the input and nothing raises; a refused input
// keeps no member; an accepted one has every member's local header and data
// inside the input, before its directory and clear of every other member,
// and a local header (read again here) and data descriptor that agree with
// its directory entry and a name without control characters;
// checking each member returns, never takes more than its recorded length
// and calls it intact only with the recorded length and CRC-32.
InputCheck CheckArchiveInput(const std::string& bytes, const void* placed);
