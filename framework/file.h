// CFile: one open file handle, closed on destruction.
#pragma once

#include "framework/cstring.h"
#include "framework/exceptions.h"
#include "framework/long_path.h"

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeBinary = 0x8000,
        // Ours: the handle takes reads at offsets from several threads at
        // once, each waited for by the thread that asked (ReadAt only).
        osOverlapped = 0x100000,
        // Ours, with modeCreate: only a file that is not there yet is
        // created; one of that name is never replaced (the open fails).
        modeCreateNew = 0x200000,
        // Ours: the path may be of any length the system allows; the system
        // is handed its extended-length form (ExtendedLengthPath), and the
        // file and its errors are named by the path as given.
        osAnyLength = 0x400000,
    };
    enum SeekPosition : UINT {
        begin = 0,
        current = 1,
        end = 2,
    };

    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens `path` as `flags` say. On failure returns FALSE without raising,
    // and fills `error` (when given) with the cause and the full path.
    // Paths whose text or full form needs MAX_PATH characters or more are
    // refused, unless `flags` hold osAnyLength.
    BOOL Open(const wchar_t* path, UINT flags, CFileException* error = nullptr);
    // The same for a path composed of a folder and a name (FilePath::Child):
    // the system is handed its exact form, at any length, and the file and
    // its errors are named by its shown form. A path given whole is opened
    // as above.
    BOOL Open(const FilePath& path, UINT flags, CFileException* error = nullptr);

    ULONGLONG GetLength() const;
    // Moves the file position `offset` bytes from `from`; returns the new
    // position. Raises when the system refuses the move.
    ULONGLONG Seek(LONGLONG offset, UINT from);
    // One read request; returns the count of bytes delivered.
    UINT Read(void* buffer, UINT count);
    // One read request at `offset`, leaving the file position alone; several
    // threads may read one file this way at once (on Windows they are served
    // one after another unless the file was opened with osOverlapped).
    // Returns the count of bytes delivered (0 at or past the end).
    // `soleRequest`: no other request is in progress on this handle, so an
    // overlapped read is waited for on the handle itself, without the
    // thread's event (under Wine each read through an event costs two
    // round trips to the wineserver, to reset it and to set it).
    UINT ReadAt(ULONGLONG offset, void* buffer, UINT count, bool soleRequest = false) const;
    // Writes every byte or raises (a short write is a full disk).
    void Write(const void* buffer, UINT count);
    // Returns once what was written is on the disk (FlushFileBuffers);
    // raises when the system cannot put it there.
    void Flush();
    // Releases the file; raises when the system reports an error on closing.
    void Close();

    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
    // The full path the file was opened by (with osAnyLength, the path as
    // given); empty when none is open.
    const CString& GetFilePath() const { return m_strFileName; }

private:
    BOOL OpenAs(const CString& name, const wchar_t* systemPath, UINT flags, CFileException* error);

    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    bool m_bOverlapped = false;
    CString m_strFileName;
};
