// Writing a checksum list that filecrc export makes (an SFV file, a digest
// list): one way for both, so that a failure never leaves half a list.
#pragma once

#include "cli/command_line.h"
#include "cli/console_writer.h"
#include "formats/sfv_writer.h"
#include "framework/cstring.h"

#include <string>

// A name as a message shows it: its line breaks as \r and \n.
CString ShownName(const CString& name);
// The text id of why a list cannot carry a name.
UINT RefusalTextId(sfv::NameRefusal refusal);

// Writes `bytes` to a file beside `target` and puts it in the target's
// place only once it is whole: a failure leaves the target as it was.
// False, with the message in `failure`, when it cannot be done.
bool WriteInPlace(const CString& target, const std::string& bytes, CString& failure);

// filecrc export SIDE OUT where OUT names a digest list (IsDigestListName):
// the files SIDE lists read afresh, each checked against its CRC-32 while
// it is hashed; with --type, the files of a folder without a manifest.
int RunDigestExport(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err);
