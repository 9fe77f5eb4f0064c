// The commands of filecrc.exe; each returns the process's exit code.
#pragma once

#include "cli/command_line.h"
#include "cli/console_writer.h"

// Writes the manifest exactly as the dialog does, and says so in the dialog's words.
int RunGenerate(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err);
// Checks the folder against its manifest, one line per file and a summary.
int RunVerify(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err);
// Tells which files changed between two manifests, reading nothing else.
int RunDiff(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err);
// Writes a manifest's checksums as an SFV file, reading nothing else.
int RunExport(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err);
// Keeps a key the user trusts to sign lists, lists them, or drops one.
int RunTrust(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err);
