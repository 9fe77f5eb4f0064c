// Which names each format carries, in one place: a manifest's entries, the
// names of an SFV file (read and written) and the names of a ZIP archive's
// members. Every reader and writer of them asks here, so that a name one of
// them takes is one the others take too: whatever generation lists, export
// writes and verification reads back. Plain C++ over UTF-16 code units (a
// wchar_t holds one natively too, see formats/platform.h).
#pragma once

#include <string>
#include <string_view>

namespace names {

// Why a name cannot stand for a file of its list's folder.
enum class NameFault {
    None,
    Empty,            // nothing, or blanks only
    Absolute,         // begins with "\" or "/"
    Drive,            // holds ":": a drive, or a stream
    Parent,           // a part of dots and blanks only, such as "." or "..": the system takes it for a folder
    EmptyPart,        // two separators in a row, or one at the end
    InvalidCharacter, // * ? " < > |, or a control character (below 0x20); in a file name also \ and /
    Device,           // a part names a device wherever it stands: CON, NUL.txt, COM1, ...
};

// No file name on Windows holds a character below 0x20. DEL (0x7F) is no
// such character: NTFS takes it in a name, and a folder may list one.
constexpr bool IsControlCharacter(char32_t unit)
{
    return unit < 0x20;
}

// A manifest's entry: the name of one file directly in the folder, as the
// folder's listing reports it.
NameFault CheckFileName(std::wstring_view name);
NameFault CheckFileName(std::u16string_view name);

// A name in an SFV file: a file in the list's folder or below it, its
// folders separated by "\" or "/". Blanks and tabs at its end pad it to a
// column (a name that is not there as written is looked for without them),
// so they are not held against it.
NameFault CheckListedName(std::u16string_view name);

// A ZIP member's name, its stored bytes or a reading of them: readers drop,
// replace or keep a control character, DEL included (Info-ZIP's unzip keeps
// only printable characters), so such a name comes out differently.
bool HoldsArchiveControlCharacter(std::string_view bytes);
bool HoldsArchiveControlCharacter(std::wstring_view text);

} // namespace names
