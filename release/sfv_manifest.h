// An SFV file, the CRC-32 list that other checksum tools write and read,
// taken as a manifest: its entries in its order, names that lead into
// subfolders among them, and beside them what a manifest does not have:
// the lines that are no entry, the encoding the file was read in, and the
// names found only without the blanks that pad them to a column.
#pragma once

#include "formats/sfv_reader.h"
#include "framework/exceptions.h"
#include "release/folder_names.h"
#include "manifest/manifest_reader.h"

#include <vector>

// A padded name: the file is not there under the name as written, but is
// under the name without its trailing blanks.
struct SfvPaddedName {
    int line = 0;
    CString written;
    CString used;
};

struct SfvManifest {
    bool tooLarge = false; // 1 GiB or more: no list is that long
    sfv::Encoding encoding = sfv::Encoding::Utf8;
    // The entries, "/" in names made "\"; version and folder stay empty.
    ParsedManifest manifest;
    std::vector<int> entryLines; // the line of each entry
    std::vector<sfv::BadLine> badLines;
    std::vector<SfvPaddedName> padded;
};

// The entries of the SFV file's bytes. Raises CMemoryException* when
// memory runs out.
SfvManifest ParseSfvManifest(const void* bytes, size_t count);
// The same from the reader's own result.
SfvManifest SfvManifestOf(sfv::ReadResult read);
// Opens the SFV file at `path`, reads it whole and parses it. False, with
// the cause and path in `openError`, when it cannot be opened; raises
// CFileException* when it cannot be read.
bool ReadSfvManifest(const CString& path, SfvManifest& list, CFileException& openError);
// Each entry whose name ends in blanks and that `names` does not list
// takes the name without them where `names` lists that; told in `padded`.
void ResolvePaddedNames(const FolderNames& names, SfvManifest& list);
