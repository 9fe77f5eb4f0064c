// The verifying window's tests take the filecrcw.exe to drive as their
// first argument and the filecrc.exe whose reports its rows are held
// against as their second.
#include "filecrc_runner.h"
#include "program_tests_main.h"
#include "viewer_test_context.h"

std::wstring g_filecrcPath;
std::wstring g_quillfenPath;
std::wstring g_filecrcwPath;

int main(int argc, char** argv)
{
    return RunProgramTests(argc, argv, {{"PATH-TO-filecrcw.exe", &g_filecrcwPath}, {"PATH-TO-filecrc.exe", &g_filecrcPath}});
}
