// Writing filecrc.txt for a folder: outcomes, selection and byte layout.
#include "checksums/parallel_checksums.h"
#include "framework/exceptions.h"
#include "manifest/folder_scan.h"
#include "manifest/generate.h"
#include "manifest/lines.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::wstring kManifest = L"filecrc.txt";

std::string ManifestOf(const TempFolder& folder)
{
    return ReadFileBytes(folder.Child(kManifest));
}

GenerateOutcome Generate(const std::wstring& folder, const std::wstring& version, int fileType)
{
    return GenerateCrcFile(CString(folder.c_str()), CString(version.c_str()), fileType);
}

TEST(GenerateCrcFile, ReproducesTheReferenceManifest)
{
    // Drive D: mapped onto a test folder gives the example's own folder text.
    TempFolder root;
    const std::wstring drive = HostPath(L"C:\\") + L"../dosdevices/d:";
    ASSERT_FALSE(FileExists(L"D:\\")) << "drive D: is taken";
    ASSERT_TRUE(RunHostCommand(L"/bin/ln -sfn \"" + HostPath(root.Path()) + L"\" \"" + drive + L"\"",
                               [] { return FileExists(L"D:\\"); }));
    root.AddFolder(L"release");
    const std::wstring folder = root.AddFolder(L"release\\2.3");
    WriteFileBytes(folder + L"\\app.zip", "123456789");
    WriteFileBytes(folder + L"\\empty.zip", "");
    WriteFileBytes(folder + L"\\filecrc.txt", "an earlier manifest");
    WriteFileBytes(folder + L"\\notes.zip.bak", "abc");
    WriteFileBytes(folder + L"\\readme.txt", "read me");
    ::CreateDirectoryW((folder + L"\\docs").c_str(), nullptr);

    const GenerateOutcome outcome = Generate(L"D:\\release\\2.3", L"2.3.0", 0);
    const std::string bytes = ReadFileBytes(folder + L"\\filecrc.txt");
    RunHostCommand(L"/bin/rm -f \"" + drive + L"\"", [] { return !FileExists(L"D:\\"); });

    ASSERT_EQ(outcome, GenerateOutcome::Succeeded);
    // The manifest itself, "readme.txt" and "docs" are not listed; the
    // enumeration lists the rest in name order here.
    EXPECT_EQ(bytes, ManifestBytes({L"Version:2.3.0", L"app.zip;3421780262", L"empty.zip;0",
                                    L"notes.zip.bak;891568578", L"Folder:D:\\release\\2.3"}));
    EXPECT_EQ(bytes.size(), 194u);
    EXPECT_EQ(bytes.substr(0, 32), std::string("\xFF\xFEV\0e\0r\0s\0i\0o\0n\0:\0" "2\0.\0" "3\0.\0" "0\0\r\0\n\0", 32));
}

TEST(GenerateCrcFile, ChecksTheVersionFirstThenTheFolder)
{
    TempFolder folder;
    struct Case {
        std::wstring folder;
        std::wstring version;
        GenerateOutcome outcome;
    };
    const Case cases[] = {
        {L"", L"", GenerateOutcome::VersionMissing},
        {folder.Path(), L"", GenerateOutcome::VersionMissing},
        {L"", L"1.0", GenerateOutcome::FolderMissing},
        {folder.Child(L"no such folder"), L"1.0", GenerateOutcome::OutputNotCreated},
        {L"https://example.com/svn/releases/trunk", L"1.0", GenerateOutcome::OutputNotCreated},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Generate(c.folder, c.version, 0), c.outcome) << testing::PrintToString(c.folder);
        EXPECT_FALSE(FileExists(folder.Child(kManifest)));
        EXPECT_FALSE(FileExists(folder.Child(L"no such folder"))) << "no folder is created";
    }
}

TEST(GenerateCrcFile, WritesTwoLinesWhenNothingIsSelected)
{
    TempFolder folder;
    EXPECT_EQ(Generate(folder.Path(), L"1.0", 0), GenerateOutcome::Succeeded);
    EXPECT_EQ(ManifestOf(folder), ManifestBytes({L"Version:1.0", L"Folder:" + folder.Path()}));

    // Subfolders are never listed, whatever their names and attributes.
    for (const wchar_t* name : {L"old.zip", L"app.dll", L"tool.exe"})
        ::SetFileAttributesW(folder.AddFolder(name).c_str(),
                             FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    for (int fileType : {0, 1}) {
        EXPECT_EQ(Generate(folder.Path(), L" ", fileType), GenerateOutcome::Succeeded);
        EXPECT_EQ(ManifestOf(folder), ManifestBytes({L"Version: ", L"Folder:" + folder.Path()}));
    }
}

TEST(GenerateCrcFile, ListsModulesOnceAndSkipsPackagesForOtherTypes)
{
    TempFolder folder;
    folder.AddFile(L"lib.dll.exe", "123456789");
    folder.AddFile(L"a.zip", "abc");
    folder.AddFile(L".exe", "abc");
    for (int fileType : {1, -1, 7}) {
        ASSERT_EQ(Generate(folder.Path(), L"2", fileType), GenerateOutcome::Succeeded);
        EXPECT_EQ(ManifestOf(folder), ManifestBytes({L"Version:2", L"lib.dll.exe;3421780262", L"Folder:" + folder.Path()}))
            << fileType;
    }
}

TEST(GenerateCrcFile, ListsHiddenReadOnlyEmptyAndLockedFiles)
{
    TempFolder folder;
    ::SetFileAttributesW(folder.AddFile(L"a.zip", "abc").c_str(), FILE_ATTRIBUTE_HIDDEN);
    ::SetFileAttributesW(folder.AddFile(L"b.zip", "123456789").c_str(), FILE_ATTRIBUTE_READONLY);
    folder.AddFile(L"c.zip");
    const std::wstring locked = folder.AddFile(L"d.zip", "locked");
    HANDLE holder = ::CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    const GenerateOutcome outcome = Generate(folder.Path(), L"3", 0);
    ::CloseHandle(holder);

    EXPECT_EQ(outcome, GenerateOutcome::Succeeded);
    EXPECT_EQ(ManifestOf(folder), ManifestBytes({L"Version:3", L"a.zip;891568578", L"b.zip;3421780262", L"c.zip;0",
                                                 L"d.zip;0", L"Folder:" + folder.Path()}));
}

TEST(GenerateCrcFile, WritesNamesAndVersionTextsExactlyAsTheyAre)
{
    TempFolder folder;
    const std::wstring surrogateName = L"\U0001F600.zip"; // outside the Basic Multilingual Plane
    folder.AddFile(L"a;b.zip", "abc");
    folder.AddFile(surrogateName, "abc");
    folder.AddFile(L"%s%n.zip", "abc");
    const std::wstring version = L" %s %d %n;\t" + std::wstring(10000, L'v');

    ASSERT_EQ(Generate(folder.Path(), version, 0), GenerateOutcome::Succeeded);
    EXPECT_EQ(ManifestOf(folder), ManifestBytes({L"Version:" + version, L"%s%n.zip;891568578", L"a;b.zip;891568578",
                                                 surrogateName + L";891568578", L"Folder:" + folder.Path()}));
    EXPECT_EQ(surrogateName.size(), 6u) << "stored as a surrogate pair";
}

TEST(GenerateCrcFile, AProgressReportThatFailsStopsAfterTheEntryOfTheFileItWaitedFor)
{
    TempFolder folder;
    folder.AddFile(L"app.zip", "123456789");
    folder.AddFile(L"b.zip", "abc");
    std::wstring first;
    ForEachSelectedFile(CString(folder.Path().c_str()), 0, [&](const WIN32_FIND_DATAW& file) {
        if (first.empty())
            first = file.cFileName;
    });
    const std::wstring firstLine = first + (first == L"app.zip" ? L";3421780262" : L";891568578");
    class FailingProgress : public GenerateObserver {
        void OnFileStarted(const wchar_t*, uint64_t) override {}
        void OnEntryWritten(const wchar_t*, uint32_t) override {}
        void OnBytesRead(uint64_t) override { AfxThrowMemoryException(); } // out of memory drawing it
    };
    for (unsigned workers : {1u, 4u}) {
        FailingProgress observer;
        ParallelChecksums checksums(workers);
        bool raised = false;
        try {
            GenerateCrcFile(CString(folder.Path().c_str()), CString(L"1"), 0, observer, checksums);
        } catch (CException* error) {
            raised = error == CMemoryException::Instance();
            error->Delete();
        }
        EXPECT_TRUE(raised) << workers << " workers: the progress report's failure ends the generation";
        EXPECT_EQ(ManifestOf(folder), ManifestBytes({L"Version:1", firstLine}))
            << workers << " workers: the entry of the file it waited for stands";
    }
}

TEST(ManifestLines, WriteChecksumsAsUnsignedDecimals)
{
    EXPECT_EQ(EntryLine(L"a.zip", 0).Str(), L"a.zip;0\r\n");
    EXPECT_EQ(EntryLine(L"a.zip", 0x80000000u).Str(), L"a.zip;2147483648\r\n");
    EXPECT_EQ(EntryLine(L"a.zip", 4294967295u).Str(), L"a.zip;4294967295\r\n");
}

TEST(GenerateCrcFile, ReplacesAnEarlierManifestAndNeverListsIt)
{
    TempFolder folder;
    folder.AddFile(L"app.exe", "abc");
    folder.AddFile(kManifest, std::string(5000, 'x'));
    ASSERT_EQ(Generate(folder.Path(), L"1", 1), GenerateOutcome::Succeeded);
    ASSERT_EQ(Generate(folder.Path(), L"2", 1), GenerateOutcome::Succeeded);
    EXPECT_EQ(ManifestOf(folder), ManifestBytes({L"Version:2", L"app.exe;891568578", L"Folder:" + folder.Path()}));
}

TEST(GenerateCrcFile, LeavesAManifestThatCannotBeReplacedAsItWas)
{
    TempFolder folder;
    const std::wstring manifest = folder.AddFile(kManifest, "kept");
    // Held open without sharing by another program.
    HANDLE holder = ::CreateFileW(manifest.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Generate(folder.Path(), L"1", 0), GenerateOutcome::OutputNotCreated);
    ::CloseHandle(holder);
    EXPECT_EQ(ReadFileBytes(manifest), "kept");

    // Read-only for real: the system refuses writing even to an administrator.
    ::SetFileAttributesW(manifest.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::wstring hostPath = HostPath(manifest);
    ASSERT_TRUE(RunHostCommand(L"/usr/bin/chattr +i \"" + hostPath + L"\"", [&] { return !IsWritable(manifest); }));
    const GenerateOutcome outcome = Generate(folder.Path(), L"1", 0);
    EXPECT_TRUE(RunHostCommand(L"/usr/bin/chattr -i \"" + hostPath + L"\"", [&] { return IsWritable(manifest); }));
    EXPECT_EQ(outcome, GenerateOutcome::OutputNotCreated);
    EXPECT_EQ(ReadFileBytes(manifest), "kept");
}

TEST(GenerateCrcFile, PassesTrailingBackslashAndRelativeFolderTextsOnUnchanged)
{
    TempFolder folder;
    folder.AddFile(L"a.zip", "abc");
    const std::wstring trailing = folder.Path() + L"\\";
    ASSERT_EQ(Generate(trailing, L"1", 0), GenerateOutcome::Succeeded);
    EXPECT_EQ(ManifestOf(folder), ManifestBytes({L"Version:1", L"a.zip;891568578", L"Folder:" + trailing}));

    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    const size_t cut = folder.Path().rfind(L'\\');
    ASSERT_TRUE(::SetCurrentDirectoryW(folder.Path().substr(0, cut).c_str()));
    const std::wstring relative = folder.Path().substr(cut + 1);
    const GenerateOutcome outcome = Generate(relative, L"1", 0);
    ::SetCurrentDirectoryW(previous);
    ASSERT_EQ(outcome, GenerateOutcome::Succeeded);
    EXPECT_EQ(ManifestOf(folder), ManifestBytes({L"Version:1", L"a.zip;891568578", L"Folder:" + relative}));
}

TEST(GenerateCrcFile, AcceptsFolderTextsUpTo247Characters)
{
    TempFolder root;
    const size_t padding = 247 - root.Path().size() - 1;
    const std::wstring fits = root.AddFolder(std::wstring(padding, L'f'));
    const std::wstring tooLong = root.AddFolder(std::wstring(padding + 1, L'g'));
    ASSERT_EQ(fits.size(), 247u);

    EXPECT_EQ(Generate(fits, L"1", 0), GenerateOutcome::Succeeded);
    EXPECT_EQ(ReadFileBytes(fits + L"\\filecrc.txt"), ManifestBytes({L"Version:1", L"Folder:" + fits}));

    EXPECT_EQ(Generate(tooLong, L"1", 0), GenerateOutcome::OutputNotCreated);
    EXPECT_FALSE(FileExists(tooLong + L"\\filecrc.txt"));
}

} // namespace
