// A volume that fills up while the manifest is written.
#include "framework/exceptions.h"
#include "manifest/generate.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GenerateCrcFile, RaisesDiskFullAndKeepsThePartialManifest)
{
    // Many long names: their lines need far more room than is left.
    const std::wstring folder = FullVolumeFolder(L"full");
    if (folder.empty())
        GTEST_SKIP() << "no small volume: this machine refused the tmpfs mount";

    CFileException* raised = nullptr;
    try {
        GenerateCrcFile(CString(folder.c_str()), CString(L"9.9"), 0);
    } catch (CFileException* error) {
        raised = error;
    }
    ASSERT_NE(raised, nullptr) << "a full volume must not end in success";
    EXPECT_EQ(raised->m_cause, CFileException::diskFull);
    EXPECT_EQ(std::wstring(raised->m_strFileName), folder + L"\\filecrc.txt");
    raised->Delete();

    const std::string partial = ReadFileBytes(folder + L"\\filecrc.txt");
    EXPECT_EQ(partial.substr(0, 2 + 2 * 13), ManifestBytes({L"Version:9.9"}));
    EXPECT_EQ(partial.find(Utf16Bytes(L"Folder:")), std::string::npos) << "no folder line";
    EXPECT_GT(partial.size(), 28u);

    HANDLE closed = ::CreateFileW((folder + L"\\filecrc.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(closed, INVALID_HANDLE_VALUE) << "the manifest is closed";
    ::CloseHandle(closed);
    RemoveTree(folder);
}

} // namespace
