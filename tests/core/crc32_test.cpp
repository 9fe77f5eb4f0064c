// The CRC-32 of buffers and of files.
#include "framework/exceptions.h"
#include "manifest/crc32.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

// A bit-at-a-time CRC-32 (reflected 0xEDB88320, start and final XOR all ones),
// independent of the table-driven code under test.
uint32_t ReferenceCrc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

std::string PatternBytes(size_t length)
{
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return bytes;
}

TEST(CalcCrc32, GivesTheStandardCheckValueAndZeroForNoBytes)
{
    EXPECT_EQ(CalcCrc32("123456789", 9), 3421780262u);
    EXPECT_EQ(CalcCrc32("abc", 3), 891568578u);
    EXPECT_EQ(CalcCrc32(nullptr, 0), 0u);
    EXPECT_EQ(CalcCrc32(nullptr, 12345), 0u) << "a null buffer gives 0 whatever the length";
    EXPECT_EQ(CalcCrc32("abc", 0), 0u);
}

TEST(CalcCrc32, MatchesABitwiseReferenceForAwkwardLengths)
{
    for (size_t length : {1, 2, 3, 4, 5, 6, 7, 9, 15, 17, 63, 65, 1000, 4099}) {
        const std::string bytes = PatternBytes(length);
        EXPECT_EQ(CalcCrc32(bytes.data(), static_cast<uint32_t>(length)), ReferenceCrc32(bytes)) << length;
    }
}

TEST(GetFileCrc, ChecksumsEveryByteOfAFile)
{
    TempFolder folder;
    folder.AddFile(L"check.bin", "123456789");
    EXPECT_EQ(GetFileCrc(folder.Path().c_str(), L"check.bin"), 0xCBF43926u);

    for (size_t length : {1, 2, 3, 4, 5, 6, 7, 13, 100003}) {
        const std::string bytes = PatternBytes(length);
        folder.AddFile(L"f.bin", bytes);
        EXPECT_EQ(GetFileCrc(folder.Path().c_str(), L"f.bin"), ReferenceCrc32(bytes)) << length;
    }
}

TEST(GetFileCrc, SameContentsGiveTheSameChecksumWhateverTheName)
{
    TempFolder folder;
    folder.AddFile(L"one.zip", "release contents");
    folder.AddFile(L"другой;名前.zip", "release contents");
    EXPECT_EQ(GetFileCrc(folder.Path().c_str(), L"one.zip"), GetFileCrc(folder.Path().c_str(), L"другой;名前.zip"));
}

TEST(GetFileCrc, GivesZeroForWhatHasNoChecksum)
{
    TempFolder folder;
    folder.AddFile(L"empty.zip");
    folder.AddFolder(L"sub.zip");
    const wchar_t* path = folder.Path().c_str();
    EXPECT_EQ(GetFileCrc(path, nullptr), 0u);
    EXPECT_EQ(GetFileCrc(path, L""), 0u);
    EXPECT_EQ(GetFileCrc(path, L"empty.zip"), 0u);
    EXPECT_EQ(GetFileCrc(path, L"missing.zip"), 0u);
    EXPECT_EQ(GetFileCrc(path, L"sub.zip"), 0u) << "a name that names a directory";
    EXPECT_EQ(GetFileCrc(std::wstring(300, L'x').c_str(), L"a.zip"), 0u) << "a path too long to compose";
}

TEST(GetFileCrc, GivesZeroForAFileHeldOpenElsewhere)
{
    struct Holder {
        DWORD access;
        DWORD share;
    };
    TempFolder folder;
    const std::wstring file = folder.AddFile(L"held.zip", "abc");
    for (Holder holder : {Holder{GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE}, Holder{GENERIC_WRITE, 0}}) {
        HANDLE other = ::CreateFileW(file.c_str(), holder.access, holder.share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetFileCrc(folder.Path().c_str(), L"held.zip"), 0u) << holder.access;
        ::CloseHandle(other);
    }
    EXPECT_EQ(GetFileCrc(folder.Path().c_str(), L"held.zip"), 891568578u) << "released, it is read again";
}

TEST(GetFileCrc, LeavesNoHandleOpenAfterwards)
{
    TempFolder folder;
    const std::wstring file = folder.AddFile(L"a.zip", "123456789");
    ASSERT_EQ(GetFileCrc(folder.Path().c_str(), L"a.zip"), 0xCBF43926u);
    HANDLE exclusive = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(exclusive, INVALID_HANDLE_VALUE) << "the file must not stay held";
    ::CloseHandle(exclusive);
}

TEST(GetFileCrc, AcceptsAFolderTextEndingInABackslash)
{
    TempFolder folder;
    folder.AddFile(L"a.zip", "123456789");
    EXPECT_EQ(GetFileCrc((folder.Path() + L"\\").c_str(), L"a.zip"), 0xCBF43926u);
}

TEST(GetFileCrc, ChecksumsAFileOfTwoGibibytesOrMoreInFull)
{
    TempFolder folder;
    const LONGLONG length = 0x80000000LL + 5; // zeros, then a five-byte tail
    folder.AddSparseFile(L"huge.zip", length - 5, "tail!");

    std::string zeros(1 << 20, '\0');
    uLong expected = crc32(0, Z_NULL, 0);
    for (LONGLONG left = length - 5; left > 0; left -= static_cast<LONGLONG>(zeros.size()))
        expected = crc32(expected, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
    expected = crc32(expected, reinterpret_cast<const Bytef*>("tail!"), 5);

    EXPECT_EQ(GetFileCrc(folder.Path().c_str(), L"huge.zip"), static_cast<uint32_t>(expected));
}

} // namespace
