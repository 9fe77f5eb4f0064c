// Where each member's data lies: found from its local header, and checked
// to lie inside the file, before the central directory and clear of every
// other member.
#pragma once

#include "archive/source_window.h"
#include "archive/zip_directory.h"

#include <vector>

// Reads the local header of every member (in the order they lie in the
// file), sets `dataOffset`, and checks that no two members' local header and
// data overlap and that none reaches into the directory at
// `directoryOffset` or past the end of the file.
ZipFault LocateMemberData(SourceWindow& window, std::vector<ZipMember>& members, uint64_t directoryOffset,
                          uint64_t fileSize);
