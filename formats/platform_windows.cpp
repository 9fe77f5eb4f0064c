// The portable readers' needs, answered by the framework and Win32.
#include "formats/platform.h"

#include "framework/exceptions.h"
#include "framework/memory_block.h"

#include <windows.h>

#include <algorithm>
#include <new>

void RaiseOutOfMemory()
{
    AfxThrowMemoryException();
}

struct ByteBlock::Storage {
    explicit Storage(size_t size) : block(size) {}
    CMemoryBlock block;
};

ByteBlock::ByteBlock(size_t size)
{
    try {
        m_storage = std::make_unique<Storage>(size);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    m_data = m_storage->block.Data();
    m_size = m_storage->block.Size();
}

ByteBlock::~ByteBlock() = default;

bool DecodeNameBytes(const char* text, size_t length, NameCodePage codePage, bool strict, std::wstring& name)
{
    name.clear();
    if (length == 0)
        return true;
    const UINT page = codePage == NameCodePage::Utf8 ? CP_UTF8 : codePage == NameCodePage::Oem ? CP_OEMCP : 437;
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    const int count = static_cast<int>(length); // names are at most 65,535 bytes
    const int wide = ::MultiByteToWideChar(page, flags, text, count, nullptr, 0);
    if (wide <= 0)
        return false;
    name.resize(static_cast<size_t>(wide));
    ::MultiByteToWideChar(page, flags, text, count, name.data(), wide);
    return true;
}

void UpperCaseUnits(const wchar_t* from, wchar_t* to, size_t count)
{
    const int length = static_cast<int>(count);
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, from, length, to, length, nullptr, nullptr, 0) != length)
        std::copy(from, from + count, to);
}
