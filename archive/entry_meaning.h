// One meaning for a directory entry, whoever reads it: its extra field says
// each thing once, and its name lands inside the folder it is extracted
// into under every reading that mainstream readers give it.
#pragma once

#include "archive/zip_directory.h"

#include <string>

struct EntryMeaning {
    ZipFault fault = ZipFault::None;
    MemberFault memberFault = MemberFault::None; // for InconsistentMember
    std::wstring reading;                        // for UnsafeName: the reading at fault
};

// Checks the directory entry at `entry`, already read into `member`: no
// extra-field id twice; a Unicode Path block made for the name, on a name
// marked UTF-8, names what the name names; no reading of the name holds a
// control character or resolves outside the folder (see ExtractedPath).
// Sets `member.paths` and `member.unicodePath`.
EntryMeaning CheckEntryMeaning(const unsigned char* entry, ZipMember& member);
