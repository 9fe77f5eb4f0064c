// Which names a manifest lists for each kind of file.
#include "manifest/selection.h"

#include <gtest/gtest.h>

namespace {

struct SelectionCase {
    const wchar_t* name;
    bool zip;
    bool modules;
};

TEST(IsSelectedFile, FollowsTheSelectionTable)
{
    const SelectionCase cases[] = {
        {L"a.zip", true, false},         {L"a.zip.bak", true, false},       {L".zip", false, false},
        {L".zip.zip", false, false},     {L"x.ZIP", false, false},          {L"lib.dll", false, true},
        {L"lib.dll.exe", false, true},   {L".dll.exe", false, true},        {L".dll.dll", false, false},
        {L".exe", false, false},         {L"setup.EXE", false, false},      {L"tool.exe.config", false, true},
        {L"filecrc.txt", false, false},  {L"a.zipx", true, false},          {L"", false, false},
        {L"zip", false, false},          {L"app.exe.zip", true, true},      {L"x.dllexe", false, true},
    };
    for (const SelectionCase& c : cases) {
        EXPECT_EQ(IsSelectedFile(c.name, 0), c.zip) << "zip: " << testing::PrintToString(std::wstring(c.name));
        for (int moduleType : {1, -1, 7})
            EXPECT_EQ(IsSelectedFile(c.name, moduleType), c.modules)
                << "type " << moduleType << ": " << testing::PrintToString(std::wstring(c.name));
    }
}

} // namespace
