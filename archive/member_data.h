// Where each member's data lies: found from its local header, and checked
// to lie inside the file, before the central directory and clear of every
// other member; and each member's local header and data descriptor held
// against its directory entry.
#pragma once

#include "archive/source_window.h"
#include "archive/zip_directory.h"

// Reads the local header of every member of `directory` (in the order they
// lie in the file), sets `dataOffset`, and checks that no two members'
// local header, data and descriptor overlap and that none reaches into the
// directory at `directoryOffset` or past the end of the file, and that each
// local header and descriptor agrees with the directory (else
// InconsistentMember, with `memberFault` and `faultMember` set). The
// members lie back to back, the last one ending where the directory
// begins (else UnexplainedBytes); what lies in front of the first holds no
// local header's signature (LocalHeaderInFront); a stored member followed
// by a descriptor holds no signature of a descriptor or a local header
// (SignatureInStoredData). `faultOffset` says where.
ZipFault LocateMemberData(SourceWindow& window, ZipDirectory& directory, uint64_t directoryOffset, uint64_t fileSize);
