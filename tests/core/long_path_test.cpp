// The extended-length form the console tool hands the system, which takes a
// path of any length only so. Wine reaches long paths without it, so what
// is checked here is the form itself, spelling by spelling.
#include "framework/long_path.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Extended(const std::wstring& path)
{
    return ExtendedLengthPath(path.c_str()).Str();
}

TEST(ExtendedLengthPath, GivesEverySpellingOfAPathItsAbsoluteExtendedForm)
{
    const std::wstring deep = L"C:\\" + std::wstring(120, L'a') + L"\\" + std::wstring(120, L'b') + L"\\" +
                              std::wstring(120, L'c') + L"\\app.zip";
    struct Case {
        std::wstring given;
        std::wstring extended;
    };
    const Case cases[] = {
        {L"C:\\release\\2.3\\app.zip", L"\\\\?\\C:\\release\\2.3\\app.zip"},
        {L"C:/release/2.3/app.zip", L"\\\\?\\C:\\release\\2.3\\app.zip"},
        {L"C:\\release\\.\\old\\..\\2.3\\app.zip", L"\\\\?\\C:\\release\\2.3\\app.zip"},
        {L"C:\\release\\2.3\\\\app.zip", L"\\\\?\\C:\\release\\2.3\\app.zip"},
        {L"C:\\release\\2.3\\app.zip.", L"\\\\?\\C:\\release\\2.3\\app.zip"},
        {L"C:\\", L"\\\\?\\C:\\"},
        {deep, L"\\\\?\\" + deep},
        {L"\\\\server\\share\\2.3\\app.zip", L"\\\\?\\UNC\\server\\share\\2.3\\app.zip"},
        {L"//server/share/2.3/app.zip", L"\\\\?\\UNC\\server\\share\\2.3\\app.zip"},
        {L"\\\\server\\share\\2.3\\\\app.zip", L"\\\\?\\UNC\\server\\share\\2.3\\app.zip"},
        {L"\\\\.\\C:\\release\\..\\2.3\\app.zip", L"\\\\?\\C:\\2.3\\app.zip"},
        // Already extended: taken literally, as the system takes it, but for
        // a doubled separator, which composing a folder given with a
        // backslash at its end leaves.
        {L"\\\\?\\C:\\release\\2.3\\app.zip", L"\\\\?\\C:\\release\\2.3\\app.zip"},
        {L"\\\\?\\C:\\release\\2.3\\\\app.zip", L"\\\\?\\C:\\release\\2.3\\app.zip"},
        {L"\\\\?\\C:\\release\\..\\app.zip", L"\\\\?\\C:\\release\\..\\app.zip"},
        {L"\\\\?\\UNC\\server\\share\\app.zip", L"\\\\?\\UNC\\server\\share\\app.zip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Extended(c.given), c.extended) << testing::PrintToString(c.given);
}

TEST(ExtendedLengthPath, ResolvesRelativePathsAgainstTheCurrentFolder)
{
    TempFolder root;
    const std::wstring deep = root.AddDeepFolder(300);
    const std::wstring below = deep.substr(root.Path().size() + 1);
    const CurrentFolder current(root.Path());
    ASSERT_TRUE(current.IsSet());
    const std::wstring extended = L"\\\\?\\" + deep + L"\\app.zip";
    std::wstring slashes = below + L"/app.zip";
    for (wchar_t& ch : slashes)
        if (ch == L'\\')
            ch = L'/';
    for (const std::wstring& given : {below + L"\\app.zip", slashes, L".\\" + below + L"\\x\\..\\app.zip",
                                      root.Path().substr(0, 2) + below + L"\\app.zip"})
        EXPECT_EQ(Extended(given), extended) << testing::PrintToString(given);
}

// A name joined to its folder: the folder as given goes through the
// system's path rules once, the name never; messages name folder\name.
TEST(FilePath, JoinsANameToItsFolderAfterThePathRules)
{
    struct Case {
        std::wstring folder;
        std::wstring name;
        std::wstring shown;
        std::wstring system;
    };
    const Case cases[] = {
        {L"C:\\rel", L"app.zip.", L"C:\\rel\\app.zip.", L"\\\\?\\C:\\rel\\app.zip."},
        {L"C:\\rel", L"app.zip ", L"C:\\rel\\app.zip ", L"\\\\?\\C:\\rel\\app.zip "},
        {L"C:\\rel\\", L"sub./x.zip", L"C:\\rel\\\\sub./x.zip", L"\\\\?\\C:\\rel\\sub.\\x.zip"},
        {L"C:/rel/./old/../2.3.", L"..x.zip", L"C:/rel/./old/../2.3.\\..x.zip", L"\\\\?\\C:\\rel\\2.3\\..x.zip"},
        {L"C:\\", L"app.zip", L"C:\\\\app.zip", L"\\\\?\\C:\\app.zip"},
        {L"\\\\server\\share", L"app.zip.", L"\\\\server\\share\\app.zip.", L"\\\\?\\UNC\\server\\share\\app.zip."},
        {L"\\\\?\\C:\\rel.", L"app.zip.", L"\\\\?\\C:\\rel.\\app.zip.", L"\\\\?\\C:\\rel.\\app.zip."},
    };
    for (const Case& c : cases) {
        const FilePath path = FilePath(CString(c.folder.c_str())).Child(c.name.c_str());
        EXPECT_EQ(path.Shown().Str(), c.shown) << testing::PrintToString(c.folder + L" + " + c.name);
        EXPECT_EQ(path.SystemForm().Str(), c.system) << testing::PrintToString(c.folder + L" + " + c.name);
        const FilePath resolved = FilePath(CString(c.folder.c_str())).Resolved().Child(c.name.c_str());
        EXPECT_EQ(resolved.SystemForm().Str(), c.system) << "worked out once, the same";
    }
    // A path given whole keeps the rules: its trailing dot goes.
    EXPECT_EQ(FilePath(L"C:\\rel\\app.zip.").SystemForm().Str(), L"\\\\?\\C:\\rel\\app.zip");
}

} // namespace
