// FileSource: the bytes of one archive file on disk, read where asked.
#pragma once

#include "archive/byte_source.h"
#include "framework/file.h"

class FileSource : public ByteSource {
public:
    FileSource() = default;

    // Opens `path`, of any length the system allows, for reading; others may
    // read the file meanwhile but not write it. On failure returns FALSE
    // without raising and fills `error` (when given) with the cause and the
    // path as given, as CFile::Open does. Raises
    // CFileException* when the opened file's length cannot be had.
    BOOL Open(const wchar_t* path, CFileException* error = nullptr);

    uint64_t Size() const override { return m_size; }
    // Raises CFileException* with the file's path when the system reports an
    // error, and (endOfFile) when the file ends before `count` bytes came.
    // Reads leave no position behind: several threads may read at once.
    void ReadAt(uint64_t offset, void* buffer, size_t count) override;

private:
    CFile m_file;
    uint64_t m_size = 0;
};
