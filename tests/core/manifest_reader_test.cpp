// Reading filecrc.txt back: what generation writes is read as written, and
// everything else is refused with the line at fault.
#include "malformed_manifests.h"
#include "manifest/generate.h"
#include "manifest/manifest_reader.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ParsedManifest Parse(const std::string& bytes)
{
    return ParseManifest(bytes.data(), bytes.size());
}

std::wstring Str(const CString& text)
{
    return text.Str();
}

TEST(ParseManifest, ReadsEveryFieldAsWritten)
{
    const std::wstring surrogateName = L"\U0001F600.zip";
    const ParsedManifest manifest =
        Parse(ManifestBytes({L"Version: 2.3;%s ", L"a;b.zip;3421780262", surrogateName + L";0", L"max.zip;4294967295",
                             std::wstring(259, L'n') + L";7", L"Folder:D:\\release\\"}));
    ASSERT_EQ(manifest.fault, ManifestFault::None) << manifest.faultLine;
    EXPECT_EQ(Str(manifest.version), L" 2.3;%s ");
    EXPECT_EQ(Str(manifest.folder), L"D:\\release\\");
    ASSERT_EQ(manifest.entries.size(), 4u);
    EXPECT_EQ(Str(manifest.entries[0].name), L"a;b.zip");
    EXPECT_EQ(manifest.entries[0].checksum, 3421780262u);
    EXPECT_EQ(Str(manifest.entries[1].name), surrogateName);
    EXPECT_EQ(manifest.entries[1].checksum, 0u);
    EXPECT_EQ(manifest.entries[2].checksum, 4294967295u);
    EXPECT_EQ(Str(manifest.entries[3].name), std::wstring(259, L'n')) << "the longest name a listing gives";
    EXPECT_EQ(manifest.entries[3].checksum, 7u);
}

TEST(ParseManifest, RefusesEachMalformedManifestNamingTheLine)
{
    for (const MalformedManifest& c : MalformedManifests()) {
        const ParsedManifest manifest = Parse(c.bytes);
        EXPECT_EQ(manifest.fault, c.fault) << c.label;
        EXPECT_EQ(manifest.faultLine, c.line) << c.label;
    }
}

TEST(ReadManifestFile, ReadsWhatGenerationWrote)
{
    TempFolder folder;
    folder.AddFile(L"app.zip", "123456789");
    folder.AddFile(L"empty.zip");
    ASSERT_EQ(GenerateCrcFile(CString(folder.Path().c_str()), CString(L"9.1"), 0), GenerateOutcome::Succeeded);

    ParsedManifest manifest;
    CFileException openError;
    ASSERT_TRUE(ReadManifestFile(CString(folder.Path().c_str()), manifest, openError));
    ASSERT_EQ(manifest.fault, ManifestFault::None) << manifest.faultLine;
    EXPECT_EQ(Str(manifest.version), L"9.1");
    EXPECT_EQ(Str(manifest.folder), folder.Path());
    ASSERT_EQ(manifest.entries.size(), 2u);
    EXPECT_EQ(Str(manifest.entries[0].name), L"app.zip");
    EXPECT_EQ(manifest.entries[0].checksum, 3421780262u);
    EXPECT_EQ(Str(manifest.entries[1].name), L"empty.zip");
}

TEST(ReadManifestFile, GivesTheCauseWhenThereIsNoManifest)
{
    TempFolder folder;
    ParsedManifest manifest;
    CFileException openError;
    EXPECT_FALSE(ReadManifestFile(CString(folder.Path().c_str()), manifest, openError));
    EXPECT_EQ(openError.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(Str(openError.m_strFileName), folder.Child(L"filecrc.txt"));

    const std::wstring deep = folder.AddDeepFolder(300) + L"\\nothing here";
    EXPECT_FALSE(ReadManifestFile(CString(deep.c_str()), manifest, openError));
    EXPECT_EQ(openError.m_lOsError, ERROR_PATH_NOT_FOUND) << "looked for at any length, not refused for it";
    EXPECT_EQ(Str(openError.m_strFileName), deep + L"\\filecrc.txt") << "named as given";
}

TEST(IsSafeEntryName, AllowsOrdinaryNamesThatMerelyLookOdd)
{
    for (const wchar_t* name : {L"a.zip", L"...zip", L"a..zip", L"console.zip", L"COM10.dll", L"NULL.exe", L"con-1.zip",
                                L"Ω;%s.zip", L" lpt.zip"})
        EXPECT_TRUE(IsSafeEntryName(name)) << testing::PrintToString(std::wstring(name));
    for (const wchar_t* name : {L"LPT1.zip", L"com\u00B9.exe", L"aux", L"CONOUT$", L"conin$.zip", L"PRN.a.b"})
        EXPECT_FALSE(IsSafeEntryName(name)) << testing::PrintToString(std::wstring(name));
}

} // namespace
