// Paths of any length the system allows. Without a setting of the system's
// own, Windows takes a path of MAX_PATH characters or more only in its
// extended-length form: absolute, "\\?\" in front ("\\?\UNC\server\share\..."
// for a share), backslashes alone, nothing left for it to resolve. The
// console tool composes that form itself; the dialog keeps the classic limit.
#pragma once

#include "framework/cstring.h"

// How long the paths a caller composes may be.
enum class PathReach {
    MaxPath,   // MAX_PATH characters with the terminating zero, as the dialog has it
    AnyLength, // any length the system allows, through the extended-length form
};

// The extended-length form of `path`, which may be as a user gives it:
// relative, with "/" separators, "." and ".." parts, on a share. It is made
// absolute as the system makes a path absolute (GetFullPathNameW: the
// current folder, separators, "." and "..", trailing dots and blanks), so
// that it names what `path` itself names, then given its prefix. A path
// already in that form is taken literally, as the system takes it. Either
// way a run of backslashes after the prefix is made one (as composing leaves
// it after a folder given with a backslash at its end): in that form the
// system would take it for an empty name. Raises CMemoryException* when
// memory runs out; a path the system cannot make absolute comes back
// unchanged, for the system to refuse.
CString ExtendedLengthPath(const wchar_t* path);
