// The data descriptor after a member's data, which gives its CRC-32 and
// sizes when the local header could not.
#pragma once

#include "archive/source_window.h"
#include "archive/zip_directory.h"

#include <cstdint>

// Finds the descriptor that `member` announces right after its data, before
// `limit` (the next record), and compares it with the directory. Writers
// differ in its layout: with or without its signature, sizes of 4 or of 8
// bytes (some use 8 for a large member without a ZIP64 block in its local
// header), so the layout that agrees with the directory is taken (the one
// that reaches `limit`, when one does); its length goes to `length`.
MemberFault CheckDataDescriptor(SourceWindow& window, const ZipMember& member, uint64_t limit, uint64_t& length);
