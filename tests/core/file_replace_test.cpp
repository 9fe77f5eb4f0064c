// A file written in place of another: whole or not at all, on the disk
// before it takes the other's name, never over a file it did not make.
#include "framework/file_replace.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Whether `write` raised a file error, which is then released.
template <typename Write>
bool RaisesFileError(Write write)
{
    try {
        write();
    } catch (CException* error) {
        const bool fileError = dynamic_cast<CFileException*>(error) != nullptr;
        error->Delete();
        return fileError;
    }
    return false;
}

// The names in `folder` that end in ".tmp".
std::vector<std::wstring> Temporaries(const TempFolder& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(folder.Child(L"*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(found.cFileName);
    while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

TEST(WriteFileInPlace, NeverWritesOverAFileThatHasTheNameItWouldTakeForItsOwn)
{
    TempFolder folder;
    const std::wstring target = folder.AddFile(L"out.sfv", "old");
    // Left by another process that had this one's id, or made by anyone.
    const std::wstring taken = target + L"." + std::to_wstring(::GetCurrentProcessId()) + L".tmp";
    WriteFileBytes(taken, "someone else's");

    const std::string bytes = "new list";
    AfxWriteFileInPlace(target.c_str(), bytes.data(), bytes.size());
    EXPECT_EQ(ReadFileBytes(target), bytes);
    EXPECT_EQ(ReadFileBytes(taken), "someone else's");
    EXPECT_EQ(Temporaries(folder), std::vector<std::wstring>{L"out.sfv." + std::to_wstring(::GetCurrentProcessId()) + L".tmp"})
        << "its own new file is gone, the other is still there";
}

TEST(WriteFileInPlace, LeavesTheTargetAsItWasAndNoNewFileWhenItCannotBeDone)
{
    TempFolder folder;
    const std::wstring folderInTheWay = folder.AddFolder(L"out.sfv");
    const std::string bytes = "new list";
    EXPECT_TRUE(RaisesFileError([&] { AfxWriteFileInPlace(folderInTheWay.c_str(), bytes.data(), bytes.size()); }));
    EXPECT_NE(::GetFileAttributesW(folderInTheWay.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_TRUE(Temporaries(folder).empty());

    const std::wstring nowhere = folder.Child(L"no such folder\\out.sfv");
    EXPECT_TRUE(RaisesFileError([&] { AfxWriteFileInPlace(nowhere.c_str(), bytes.data(), bytes.size()); }));
    EXPECT_TRUE(Temporaries(folder).empty());
}

TEST(WriteFileInPlace, PutsTheBytesOnTheDiskBeforeTheyTakeTheName)
{
    // On the failing file system (tests/fuse/failing_fs.py), in this folder
    // a file whose written bytes were never flushed cannot be renamed: the
    // new name would show empty data after a power loss.
    const std::wstring volume = FailingVolume();
    if (volume.empty())
        GTEST_SKIP() << "no failing file system: this machine could not mount the FUSE file system";
    TempFolder parent(volume);
    const std::wstring folder = parent.AddFolder(L"rename-needs-fsync");
    const std::wstring target = folder + L"\\out.sfv";
    WriteFileBytes(target, "old");
    const std::string bytes = "new list";
    EXPECT_FALSE(RaisesFileError([&] { AfxWriteFileInPlace(target.c_str(), bytes.data(), bytes.size()); }));
    EXPECT_EQ(ReadFileBytes(target), bytes);
}

} // namespace
