// filecrc export to a digest list: the files a side lists hashed afresh.
#pragma once

#include "cli/command_line.h"
#include "cli/console_writer.h"

// filecrc export SIDE OUT where OUT names a digest list (IsDigestListName):
// the files SIDE lists read afresh, each checked against its CRC-32 while
// it is hashed; with --type, the files of a folder without a manifest.
int RunDigestExport(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err);
