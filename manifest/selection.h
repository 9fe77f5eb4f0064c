// Which folder entries a manifest lists, by the kind of file chosen.
#pragma once

// The file kinds: ZIP packages, or (any other value) DLL and EXE modules.
enum FileType : int { FileTypeZip = 0, FileTypeModules = 1 };

// True when `name` shows the chosen kind: the first occurrence of ".zip"
// (or, for modules, of ".dll", failing that of ".exe") begins at index 1 or
// later. Case-sensitive; the text may stand anywhere in the name.
bool IsSelectedFile(const wchar_t* name, int fileType);
