#include "manifest/crc32.h"

#include "framework/file.h"
#include "framework/memory_block.h"
#include "framework/path_buffer.h"

#include <zlib.h>

#include <algorithm>
#include <cwchar>

namespace {

// Files of this length and more do not fit the 32-bit length in which a
// whole-file read is counted; they are read in pieces of this size, and so
// is a file for which no single block of its length can be had (a 32-bit
// process has no free stretch of address space that large).
constexpr ULONGLONG kWholeReadLimit = 0x80000000ull;
constexpr UINT kPieceSize = 1u << 20;

uint32_t WholeFileCrc(CFile& file, CMemoryBlock& contents)
{
    const UINT length = static_cast<UINT>(contents.Size());
    const UINT delivered = file.Read(contents.Data(), length);
    // The checksum covers the whole length; what the read did not deliver
    // counts as zero bytes.
    contents.ZeroFrom(delivered);
    return CalcCrc32(contents.Data(), length);
}

uint32_t PiecewiseFileCrc(CFile& file, ULONGLONG length)
{
    CMemoryBlock piece(kPieceSize);
    uLong crc = crc32(0, Z_NULL, 0);
    for (ULONGLONG left = length; left > 0;) {
        const UINT size = static_cast<UINT>(std::min<ULONGLONG>(left, kPieceSize));
        piece.ZeroFrom(file.Read(piece.Data(), size));
        crc = crc32(crc, piece.Data(), size);
        left -= size;
    }
    return static_cast<uint32_t>(crc);
}

// The system's path rules drop a name's trailing dots and blanks: the path
// composed for "app.zip." would open app.zip.
bool EndsInDotOrBlank(const wchar_t* name)
{
    const size_t length = wcslen(name);
    return name[length - 1] == L'.' || name[length - 1] == L' ';
}

} // namespace

uint32_t GetFileCrc(const wchar_t* folder, const wchar_t* name)
{
    if (name == nullptr || name[0] == L'\0')
        return 0;

    CPathBuffer path;
    if (!path.Compose(folder, name))
        return 0; // a path that does not fit is a file that cannot be opened

    CFile file;
    CFileException openError;
    // Such a name is opened by its exact path: the file named, never another.
    const bool opened = EndsInDotOrBlank(name) ? file.Open(FilePath(folder).Child(name), kFileCrcOpenFlags, &openError)
                                               : file.Open(path.Get(), kFileCrcOpenFlags, &openError);
    if (!opened)
        return 0;

    const ULONGLONG length = file.GetLength();
    if (length == 0)
        return 0;
    if (length < kWholeReadLimit) {
        CMemoryBlock contents(static_cast<size_t>(length), std::nothrow);
        if (contents.Data() != nullptr)
            return WholeFileCrc(file, contents);
    }
    return PiecewiseFileCrc(file, length);
}
