// What is said about SFV files: why a line is no entry, which encoding
// a file was read in, and a file that cannot be used.
#pragma once

#include "formats/sfv_reader.h"
#include "release/verify_problems.h"

#include <string>

CString LineFaultText(sfv::LineFault fault);
// The encoding as the text report shows it.
CString EncodingText(sfv::Encoding encoding);
// The encoding as the JSON report names it: "utf-8", "utf-8-bom",
// "utf-16le", "utf-16be", "cp936" (the ANSI code page's number).
std::string EncodingName(sfv::Encoding encoding);
// The SFV file at `path` cannot be used because of its line `badLine`.
ManifestProblem BadLineProblem(const CString& path, const sfv::BadLine& badLine);
