// Whether a file is a release to check or one file to show with its digests,
// for the verifying window: a list (an SFV file, a digest list by its name
// or by its lines, a filecrc.txt), a ZIP holding filecrc.txt, and a file
// named ".zip" whose directory cannot be read (refused with the reason) are
// checked as releases; any other file is one file, to be compared with a
// hash its publisher gives.
#pragma once

#include "framework/cstring.h"

enum class FileShown {
    Release,            // checked as a release; also what is no file, or cannot be opened
    OneFile,            // a file that is no list and no release ZIP
    ZipWithoutManifest, // a file named ".zip" that holds no filecrc.txt at its root or in its one top folder
};

FileShown HowFileIsShown(const CString& path);
