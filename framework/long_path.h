// Paths of any length the system allows. Without a setting of the system's
// own, Windows takes a path of MAX_PATH characters or more only in its
// extended-length form: absolute, "\\?\" in front ("\\?\UNC\server\share\..."
// for a share), backslashes alone, nothing left for it to resolve. The
// console tool composes that form itself; the dialog keeps the classic limit.
#pragma once

#include "framework/cstring.h"

#include <utility>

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

// A path as a file is opened by: `shown`, the path messages name it by, and,
// for a file reached by its name in a folder, `exact`, the path the system
// is handed. The system's path rules drop a name's trailing dots and blanks
// and resolve "." and ".." in every part of a path they are applied to, so
// that "C:\rel\app.zip." names the file app.zip. A name a list or a folder's
// listing spells is joined to its folder after those rules, never passed
// through them: the file of exactly that name is opened, or none.
class FilePath {
public:
    FilePath() = default;
    // A path as the user gives it: the system's rules apply to it whole.
    explicit FilePath(const CString& path) : m_shown(path) {}
    FilePath(const wchar_t* path) : m_shown(path) {}

    // `name` in this folder, exactly: subfolders separated by "\" or "/".
    // Named `shown`, "\", `name` in messages; the system is handed this
    // folder's extended-length form, "\" and `name` with "\" separators.
    FilePath Child(const wchar_t* name) const;
    // The same path with its form for the system worked out once, so that
    // the paths of many children are composed without asking the system.
    FilePath Resolved() const;

    const CString& Shown() const { return m_shown; }
    // What the system is handed: the extended-length form, any length.
    CString SystemForm() const;
    bool IsEmpty() const { return m_shown.IsEmpty(); }

private:
    FilePath(CString shown, CString exact) : m_shown(std::move(shown)), m_exact(std::move(exact)) {}

    CString m_shown;
    CString m_exact; // empty: the system's form is ExtendedLengthPath(m_shown)
};
