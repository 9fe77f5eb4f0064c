// The GUI tests take the program to drive as their first argument.
#include "gui_test_context.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

std::wstring g_programPath;

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: %s PATH-TO-Quillfen.exe\n", argv[0]);
        return 2;
    }
    g_programPath = WindowsPathOf(argv[1]);
    return RUN_ALL_TESTS();
}
