// The console tool's tests take the filecrc.exe to run as their first
// argument and the Quillfen.exe whose manifests it reads as their second.
#include "filecrc_runner.h"
#include "program_driver.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

std::wstring g_filecrcPath;
std::wstring g_quillfenPath;

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        fprintf(stderr, "usage: %s PATH-TO-filecrc.exe PATH-TO-Quillfen.exe\n", argv[0]);
        return 2;
    }
    g_filecrcPath = WindowsPathOf(argv[1]);
    g_quillfenPath = WindowsPathOf(argv[2]);
    return RUN_ALL_TESTS();
}
