// Where an extractor on Windows writes a member: its name split at '/' and
// '\', empty and "." components dropped, trailing dots and blanks of each
// component dropped (Windows drops them when it opens the file).
#pragma once

#include <string>

// Sets `path` to the components of `name` joined by '/' (no trailing one; a
// directory's name resolves as its folder). False when the name would be
// written outside the folder it is extracted into, or somewhere else than
// its components say: a ".." component (or one that only its dropped dots
// and blanks make empty), a leading separator, or a ':' (a drive, or a
// stream of another file).
bool ExtractedPath(const std::wstring& name, std::wstring& path);
