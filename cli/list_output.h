// Writing a checksum list that filecrc export makes (an SFV file, a digest
// list): one way for both, so that a failure never leaves half a list.
#pragma once

#include "formats/sfv_writer.h"
#include "framework/cstring.h"
#include "manifest/manifest_reader.h"

#include <string>

// A name as a message shows it: its line breaks as \r and \n.
CString ShownName(const CString& name);
// Why a list cannot carry a name, as the message ends.
CString RefusalText(const sfv::WriteResult& written);

// False, with the message in `refusal`, when the manifest `side` lists no
// file: a list of nothing verifies nothing, and no checker takes it.
bool ListsFiles(const ParsedManifest& manifest, const CString& side, const CString& target, CString& refusal);

// Writes `bytes` in place of `target`, whole or not at all (AfxWriteFileInPlace:
// the old file stays when this fails, and after a power loss one of the two
// is there whole). False, with the message in `failure`, when it cannot be done.
bool WriteInPlace(const CString& target, const std::string& bytes, CString& failure);
