#include "manifest/small_file.h"

#include "framework/file.h"
#include "framework/memory_block.h"

SmallFileRead ReadSmallFile(const CString& path, uint64_t limit, CFileException& openError,
                            const std::function<void(const unsigned char* bytes, size_t count)>& take)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::osAnyLength, &openError))
        return SmallFileRead::Unopened;
    const ULONGLONG length = file.GetLength();
    if (length >= limit)
        return SmallFileRead::TooLarge;
    CMemoryBlock contents(static_cast<size_t>(length));
    size_t filled = 0;
    while (filled < contents.Size()) {
        const UINT read = file.Read(contents.Data() + filled, static_cast<UINT>(contents.Size() - filled));
        if (read == 0)
            break;
        filled += read;
    }
    take(contents.Data(), filled);
    return SmallFileRead::Read;
}
