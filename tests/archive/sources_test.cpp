// The sources an archive is read from: a file on disk, a buffer in memory.
#include "archive/file_source.h"
#include "archive/memory_source.h"
#include "archive/zip_directory.h"
#include "fixtures.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Pattern(size_t length)
{
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return bytes;
}

std::string ReadAt(ByteSource& source, uint64_t offset, size_t count)
{
    std::string bytes(count, '\0');
    source.ReadAt(offset, bytes.data(), count);
    return bytes;
}

TEST(FileSource, ReadsWhereAskedInAnyOrder)
{
    TempFolder folder;
    const std::string contents = Pattern(3 << 20);
    const std::wstring path = folder.AddFile(L"a.zip", contents);
    FileSource source;
    ASSERT_TRUE(source.Open(path.c_str()));
    EXPECT_EQ(source.Size(), contents.size());
    for (const auto& [offset, count] : {std::pair<size_t, size_t>{5, 1}, {(3 << 20) - 7, 7}, {0, 3 << 20}, {1, 2 << 20},
                                        {1000, 0}, {(2 << 20) - 3, 1 << 20}})
        EXPECT_EQ(ReadAt(source, offset, count), contents.substr(offset, count)) << offset << "+" << count;
}

TEST(FileSource, LetsOthersReadTheFileButNotWriteIt)
{
    TempFolder folder;
    const std::wstring path = folder.AddFile(L"a.zip", "abc");
    FileSource source;
    ASSERT_TRUE(source.Open(path.c_str()));
    HANDLE reader = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    ::CloseHandle(reader);
    EXPECT_FALSE(IsWritable(path));
}

TEST(FileSource, ReportsWhyAFileCannotBeOpenedAsCFileDoes)
{
    TempFolder folder;
    const std::wstring held = folder.AddFile(L"held.zip", "abc");
    HANDLE writer = ::CreateFileW(held.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    struct Case {
        std::wstring path;
        int cause;
        std::wstring reported; // the path the record names
    };
    // Deeper than the classic limit: looked for all the same, named as given.
    const std::wstring deep = folder.AddDeepFolder(300) + L"\\missing.zip";
    const Case cases[] = {
        {folder.Child(L"missing.zip"), CFileException::fileNotFound, folder.Child(L"missing.zip")},
        {held, CFileException::sharingViolation, held},
        {deep, CFileException::fileNotFound, deep},
    };
    for (const Case& c : cases) {
        FileSource source;
        CFileException error;
        EXPECT_FALSE(source.Open(c.path.c_str(), &error));
        EXPECT_EQ(error.m_cause, c.cause);
        EXPECT_EQ(error.m_strFileName.Str(), c.reported);
        EXPECT_FALSE(source.Open(c.path.c_str())) << "without a record";
    }
    ::CloseHandle(writer);
}

TEST(FileSource, RaisesTheSystemsReadErrorNamingTheFile)
{
    const std::wstring volume = FailingVolume();
    if (volume.empty())
        GTEST_SKIP() << "the failing test file system is not mounted (make test mounts it)";
    TempFolder folder(volume);
    const std::wstring path = folder.AddFile(L"release-unreadable.zip", ReadFileBytes(FixturePath(L"small", L"py-mixed.zip")));
    FileSource source;
    ASSERT_TRUE(source.Open(path.c_str()));
    try {
        ReadZipDirectory(source);
        ADD_FAILURE() << "a read error passed unnoticed";
    } catch (CFileException* error) {
        EXPECT_EQ(error->m_cause, CFileException::hardIO);
        EXPECT_EQ(error->m_strFileName.Str(), path);
        error->Delete();
    }
}

TEST(MemorySource, RefusesAndNotesAReadOutsideItsBuffer)
{
    const std::string bytes = "0123456789";
    struct Case {
        uint64_t offset;
        size_t count;
        bool outside;
    };
    for (const Case& c : {Case{0, 10, false}, Case{10, 0, false}, Case{9, 1, false}, Case{9, 2, true}, Case{11, 0, true},
                          Case{1, SIZE_MAX, true}, Case{UINT64_MAX, 1, true}}) {
        MemorySource source(bytes.data(), bytes.size());
        std::string into(c.outside ? 0 : c.count, '\0');
        bool raised = false;
        try {
            source.ReadAt(c.offset, into.data(), c.count);
        } catch (const ReadOutsideSource&) {
            raised = true;
        }
        EXPECT_EQ(raised, c.outside) << c.offset << "+" << c.count;
        EXPECT_EQ(source.ReadOutside(), c.outside) << c.offset << "+" << c.count;
        if (!c.outside) {
            EXPECT_EQ(into, bytes.substr(static_cast<size_t>(c.offset), c.count));
        }
    }
}

} // namespace
