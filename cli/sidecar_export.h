// filecrc export X.zip X.zip.sha256 (or .sha512): the archive's own digest,
// the sidecar a download page publishes beside it, written only once the
// archive has verified in full.
#pragma once

#include "cli/command_line.h"
#include "cli/console_writer.h"
#include "formats/digest_algorithm.h"

#include <optional>

// The algorithm of the sidecar `out` names for the archive `side`: its file
// name is the archive's with ".sha256" or ".sha512" after it (in any case),
// and `side` is a file. None for any other pair, which export reads as before.
std::optional<digests::Algorithm> ArchiveSidecarAlgorithm(const CString& side, const CString& out);

// Verifies the archive as filecrc verify does (its problems told on
// standard error), then writes one line, "HEX  X.zip", in place of `out`.
// Exit 1 when it does not verify, 2 when it cannot be checked or the file
// not written; nothing is written then.
int RunSidecarExport(const CommandLine& line, digests::Algorithm algorithm, ConsoleWriter& out, ConsoleWriter& err);
