// What the portable readers (archive/, formats/) ask of the system they run
// on, and nothing more: memory that runs out, blocks of bytes, and turning a
// name's bytes into text. platform_windows.cpp answers through the framework
// and Win32 (the programs), platform_posix.cpp through the C++ library and
// iconv (the native fuzz build). Text is UTF-16 code units throughout, held
// in std::wstring: on Windows that is its own encoding; elsewhere each
// wchar_t holds one unit, so that both builds give the same names.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

// Raises the system's out-of-memory error: the framework's CMemoryException*
// on Windows, std::bad_alloc elsewhere. The readers call it where an
// allocation of theirs fails, and raise nothing else of their own.
[[noreturn]] void RaiseOutOfMemory();

// A block of bytes of a fixed size, released on destruction; its bytes are
// unspecified until written. Raises RaiseOutOfMemory's error when it cannot
// be had. On Windows it is the framework's CMemoryBlock, which keeps the last
// large block for the next request.
class ByteBlock {
public:
    explicit ByteBlock(size_t size);
    ~ByteBlock();
    ByteBlock(const ByteBlock&) = delete;
    ByteBlock& operator=(const ByteBlock&) = delete;

    unsigned char* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    struct Storage;
    std::unique_ptr<Storage> m_storage;
    unsigned char* m_data = nullptr;
    size_t m_size = 0;
};

// The code pages a stored name may be written in.
enum class NameCodePage {
    Utf8,
    Oem,   // the system's OEM code page (936 on a Chinese Windows; 936 in the portable build)
    Cp437, // the original IBM PC's, in which Python's zipfile reads unmarked names
};

// Decodes `length` bytes of `text` in `codePage` into UTF-16 units. When
// `strict`, false for bytes that do not decode; otherwise such bytes become
// U+FFFD (UTF-8) or the code page's default character. `name` holds the
// result (empty for no bytes).
bool DecodeNameBytes(const char* text, size_t length, NameCodePage codePage, bool strict, std::wstring& name);

// Writes `count` UTF-16 units of `from` to `to` (another buffer) in upper
// case as the file system compares names (the invariant locale's mapping);
// copied as they are where that fails.
void UpperCaseUnits(const wchar_t* from, wchar_t* to, size_t count);
