// One entry of the central directory, read into a member.
#pragma once

#include "archive/zip_directory.h"

#include <cstddef>

// Reads the entry whose `length` bytes (fixed part, name, extra field and
// comment, as its lengths give them) begin at `entry`, taking the 64-bit
// values from the ZIP64 extra field where the fields hold the marker. Fills
// everything but `dataOffset`.
ZipFault ReadCentralEntry(const unsigned char* entry, size_t length, ZipMember& member);

// The length of the entry whose fixed part begins at `entry`.
size_t CentralEntryLength(const unsigned char* entry);
