// Checksums: the CRC-32 of a byte buffer and of one file's whole contents.
#pragma once

#include "framework/file.h"

#include <cstdint>

// The standard CRC-32 (as in ZIP and PNG); 0 for a null buffer or no bytes.
uint32_t CalcCrc32(const void* data, uint32_t length);

// The CRC-32 of the file `folder`\`name`. 0 when the name is null or empty,
// when the file cannot be opened, and for an empty file. The path is
// composed within MAX_PATH characters; a name that ends in a dot or a blank,
// which the system's path rules would drop, is opened by its exact path. Raises
// CFileException* when the file's length or contents cannot be read, and
// CMemoryException* when no block for its contents can be had.
uint32_t GetFileCrc(const wchar_t* folder, const wchar_t* name);

// How GetFileCrc opens a file: for reading, shared with no one. Whatever
// else reads a file for its checksum opens it so too, so that the same files
// give 0 (one that another process holds open, for one).
constexpr UINT kFileCrcOpenFlags = CFile::modeRead | CFile::shareCompat;
