// Checksums: the CRC-32 of a byte buffer and of one file's whole contents.
#pragma once

#include <cstdint>

// The standard CRC-32 (as in ZIP and PNG); 0 for a null buffer or no bytes.
uint32_t CalcCrc32(const void* data, uint32_t length);

// The CRC-32 of the file `folder`\`name`. 0 when the name is null or empty,
// when the file cannot be opened, and for an empty file. Raises
// CFileException* when the file's length or contents cannot be read, and
// CMemoryException* when no block for its contents can be had.
uint32_t GetFileCrc(const wchar_t* folder, const wchar_t* name);
