// The JSON documents that filecrc writes with --json.
#pragma once

#include "cli/console_writer.h"
#include "cli/json_text.h"
#include "framework/cstring.h"

#include <nlohmann/json.hpp>

// Keys stay in the order they are written.
using Json = nlohmann::ordered_json;

inline std::string JsonText(const CString& text)
{
    return JsonText(text.Str());
}

// Writes the document to standard output, indented, with a line end.
void WriteJson(ConsoleWriter& out, const Json& document);
