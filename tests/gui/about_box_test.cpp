// The About box, its system-menu entry and the window icon.
#include "gui_test_context.h"
#include "probe_protocol.h"
#include "res/resource.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end = text.find(L'\n'); end != std::wstring::npos; end = text.find(L'\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The texts of the controls after the first (the icon).
std::vector<std::wstring> TextsAfterTheIcon(HWND window)
{
    std::vector<std::wstring> texts;
    for (HWND child = ::GetWindow(::GetWindow(window, GW_CHILD), GW_HWNDNEXT); child; child = ::GetWindow(child, GW_HWNDNEXT))
        texts.push_back(ProgramDriver::WindowText(child));
    return texts;
}

TEST(AboutBox, SystemMenuEndsWithASeparatorAndTheAboutEntry)
{
    ProgramDriver program(g_programPath);
    const std::vector<std::wstring> items = Lines(program.Ask(ProbeSystemMenu, program.Dialog()));
    ASSERT_GE(items.size(), 3u) << testing::PrintToString(items);
    EXPECT_EQ(items[items.size() - 2], std::to_wstring(0) + L"|" + std::to_wstring(MFT_SEPARATOR) + L"|");
    EXPECT_EQ(items.back(), std::to_wstring(ID_SYS_ABOUT) + L"|0|关于 Quillfen(&A)...");
}

TEST(AboutBox, OpensForItsSystemCommandsAndClosesEveryWay)
{
    enum class Closer { OkButton, Enter, Escape, CloseBox };
    struct Case {
        WPARAM command;
        Closer closer;
    };
    const Case cases[] = {{0x0010, Closer::OkButton}, {0x001F, Closer::Enter}, {0x0010, Closer::Escape}, {0x0013, Closer::CloseBox}};

    ProgramDriver program(g_programPath);
    program.SetText(IDC_VERSION, L"2.0");
    for (const Case& c : cases) {
        program.PostToDialog(WM_SYSCOMMAND, c.command, 0);
        const HWND about = program.WaitForOtherDialog();
        ASSERT_NE(about, nullptr) << "command " << c.command;
        EXPECT_EQ(ProgramDriver::WindowText(about), L"关于 Quillfen");
        EXPECT_EQ(::GetWindow(about, GW_OWNER), program.Dialog());
        EXPECT_EQ(TextsAfterTheIcon(about), (std::vector<std::wstring>{L"Quillfen，1.0 版", L"为发布文件夹生成 CRC 校验清单", L"确定"}));
        EXPECT_NE(::SendMessageW(::GetWindow(about, GW_CHILD), STM_GETICON, 0, 0), 0) << "the icon is shown";
        EXPECT_FALSE(::IsWindowEnabled(program.Dialog())) << "the main dialog takes no input meanwhile";
        if (c.closer == Closer::OkButton)
            ProgramDriver::Screenshot(L"about-box");

        switch (c.closer) {
        case Closer::OkButton:
            ::PostMessageW(::GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
            break;
        case Closer::Enter:
            program.PressKey(VK_RETURN);
            break;
        case Closer::Escape:
            program.PressKey(VK_ESCAPE);
            break;
        case Closer::CloseBox:
            ::PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }
        EXPECT_TRUE(ProgramDriver::WaitUntilClosed(about)) << static_cast<int>(c.closer);
        EXPECT_TRUE(::IsWindowEnabled(program.Dialog()));
        EXPECT_FALSE(program.WaitForExit(0));
    }
    EXPECT_EQ(program.Text(IDC_VERSION), L"2.0") << "the main dialog is unchanged";
    EXPECT_EQ(program.DismissAnyMessageBoxes(300), std::vector<std::wstring>{});
}

TEST(AboutBox, OtherSystemCommandsKeepTheirDefaultHandling)
{
    ProgramDriver program(g_programPath);
    program.PostToDialog(WM_SYSCOMMAND, 0x0020, 0);
    EXPECT_EQ(program.WaitForOtherDialog(1000), nullptr) << "0x0020 is not the About command";
    program.PostToDialog(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(program.WaitForExit());
}

TEST(AboutBox, WindowShowsTheApplicationIconBigAndSmall)
{
    ProgramDriver program(g_programPath);
    EXPECT_EQ(program.Ask(ProbeWindowIcons, program.Dialog()), L"same");
}

} // namespace
