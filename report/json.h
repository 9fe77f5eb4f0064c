// The JSON documents of a report, built with nlohmann/json: keys in the
// order they are written, texts as UTF-8.
#pragma once

#include "framework/cstring.h"
#include "report/json_text.h"

#include <nlohmann/json.hpp>

#include <string>

// Keys stay in the order they are written.
using Json = nlohmann::ordered_json;

inline std::string JsonText(const CString& text)
{
    return JsonText(text.Str());
}

// The document as written out: indented, with a line end.
inline std::string JsonDocumentText(const Json& document)
{
    return document.dump(2) + "\n";
}
