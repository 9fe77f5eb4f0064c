// What is said about SFV files and digest lists: why a line is no entry,
// which encoding a file was read in, and a file that cannot be used.
#pragma once

#include "formats/sfv_reader.h"
#include "release/verify_problems.h"

#include <string>

// `digestList`: the line is a digest list's, which holds other entries.
CString LineFaultText(sfv::LineFault fault, bool digestList = false);
// The encoding as the text report shows it.
CString EncodingText(sfv::Encoding encoding);
// The encoding as the JSON report names it: "utf-8", "utf-8-bom",
// "utf-16le", "utf-16be", "cp936" (the ANSI code page's number).
std::string EncodingName(sfv::Encoding encoding);
// The SFV file (or digest list) at `path` cannot be used because of its line `badLine`.
ManifestProblem BadLineProblem(const CString& path, const sfv::BadLine& badLine, bool digestList = false);
