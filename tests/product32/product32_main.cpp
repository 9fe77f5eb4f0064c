// The tests of the shipped 32-bit programs take the Quillfen.exe and the
// filecrc.exe to run as their two arguments.
#include "shipped_programs.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

std::wstring g_shippedQuillfen;
std::wstring g_shippedFilecrc;

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        fprintf(stderr, "usage: %s PATH-TO-32-BIT-Quillfen.exe PATH-TO-32-BIT-filecrc.exe\n", argv[0]);
        return 2;
    }
    g_shippedQuillfen = WindowsPathOf(argv[1]);
    g_shippedFilecrc = WindowsPathOf(argv[2]);
    return RUN_ALL_TESTS();
}
