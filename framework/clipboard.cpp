#include "framework/clipboard.h"

#include <cstring>

namespace {

// The clipboard, open for as long as the object lives. Another program (a
// clipboard manager, one reading what was copied) may hold it for a moment:
// the open is tried again for about half a second.
class ClipboardOpen {
public:
    explicit ClipboardOpen(HWND owner)
    {
        for (int attempt = 0; attempt < 25 && !m_open; ++attempt) {
            if (attempt > 0)
                ::Sleep(20);
            m_open = ::OpenClipboard(owner) != FALSE;
        }
    }
    ~ClipboardOpen()
    {
        if (m_open)
            ::CloseClipboard();
    }
    ClipboardOpen(const ClipboardOpen&) = delete;
    ClipboardOpen& operator=(const ClipboardOpen&) = delete;
    bool IsOpen() const { return m_open; }

private:
    bool m_open = false;
};

// A movable global block, freed unless handed to the clipboard.
class GlobalBlock {
public:
    explicit GlobalBlock(size_t bytes) : m_block(::GlobalAlloc(GMEM_MOVEABLE, bytes)) {}
    ~GlobalBlock()
    {
        if (m_block)
            ::GlobalFree(m_block);
    }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    HGLOBAL Get() const { return m_block; }
    HGLOBAL Release()
    {
        HGLOBAL block = m_block;
        m_block = nullptr;
        return block;
    }

private:
    HGLOBAL m_block;
};

} // namespace

bool AfxCopyToClipboard(HWND owner, const CString& text)
{
    const size_t bytes = (static_cast<size_t>(text.GetLength()) + 1) * sizeof(wchar_t);
    GlobalBlock block(bytes);
    if (!block.Get())
        return false;
    void* data = ::GlobalLock(block.Get());
    if (!data)
        return false;
    std::memcpy(data, text.GetString(), bytes);
    ::GlobalUnlock(block.Get());
    ClipboardOpen clipboard(owner);
    if (!clipboard.IsOpen() || !::EmptyClipboard())
        return false;
    if (!::SetClipboardData(CF_UNICODETEXT, block.Get()))
        return false;
    block.Release(); // the clipboard owns it now
    return true;
}

bool AfxReadClipboardText(HWND owner, CString& text)
{
    if (!::IsClipboardFormatAvailable(CF_UNICODETEXT))
        return false;
    ClipboardOpen clipboard(owner);
    if (!clipboard.IsOpen())
        return false;
    const HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
    const wchar_t* units = data ? static_cast<const wchar_t*>(::GlobalLock(data)) : nullptr;
    if (!units)
        return false;
    // Up to the first zero, never past the block.
    const size_t most = ::GlobalSize(data) / sizeof(wchar_t);
    size_t length = 0;
    while (length < most && units[length] != L'\0')
        ++length;
    text = CString(units, length);
    ::GlobalUnlock(data);
    return true;
}
