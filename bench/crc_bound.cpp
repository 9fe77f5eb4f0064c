// The benchmark's bound for the shipped 32-bit build: a 32-bit program, built
// with the same toolchain and zlib as filecrc.exe, that does only what
// generation cannot avoid. It reads each *.zip file of the current folder
// whole, with one read request into one buffer kept for every file, takes
// its CRC-32 as the console tool's workers take it (carry-less multiplication
// where the processor has it, zlib's crc32 where not) and prints "crc name" (8 hex digits), a line per file,
// and last "read-seconds R crc-seconds C", the time that the reads and the
// checksums took, so that the 32-bit build's CRC alone can be compared with
// the x86_64 build's.
//   crc_bound
#include "crc/crc32_clmul.h"

#include "scoped_handle.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

double Now()
{
    LARGE_INTEGER frequency{};
    LARGE_INTEGER counter{};
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) / double(frequency.QuadPart);
}

bool ReadWhole(const wchar_t* name, std::vector<BYTE>& buffer, DWORD& length)
{
    ScopedHandle file(::CreateFileW(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file.IsValid() || !::GetFileSizeEx(file.Get(), &size) || size.QuadPart >= 0x80000000ll)
        return false;
    length = static_cast<DWORD>(size.QuadPart);
    if (buffer.size() < length)
        buffer.resize(length);
    DWORD read = 0;
    return ::ReadFile(file.Get(), buffer.data(), length, &read, nullptr) && read == length;
}

} // namespace

int wmain()
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(L"*.zip", &found);
    if (search == INVALID_HANDLE_VALUE)
        return 1;
    std::vector<BYTE> buffer;
    int status = 0;
    double readSeconds = 0;
    double crcSeconds = 0;
    do {
        DWORD length = 0;
        const double start = Now();
        if (!ReadWhole(found.cFileName, buffer, length)) {
            std::fprintf(stderr, "cannot read %ls\n", found.cFileName);
            status = 1;
            break;
        }
        const double read = Now();
        const uint32_t crc = Crc32Update(0, buffer.data(), length);
        const double end = Now();
        readSeconds += read - start;
        crcSeconds += end - read;
        std::printf("%08x %ls\n", crc, found.cFileName);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::printf("read-seconds %.6f crc-seconds %.6f\n", readSeconds, crcSeconds);
    return status;
}
