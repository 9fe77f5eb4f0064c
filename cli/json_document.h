// The JSON documents that filecrc writes with --json.
#pragma once

#include "cli/console_writer.h"
#include "report/json.h"

// Writes the document to standard output, indented, with a line end.
void WriteJson(ConsoleWriter& out, const Json& document);
