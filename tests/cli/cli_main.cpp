// The console tool's tests take the filecrc.exe to run as their first
// argument and the Quillfen.exe whose manifests it reads as their second.
#include "filecrc_runner.h"
#include "program_driver.h"
#include "program_tests_main.h"

std::wstring g_filecrcPath;
std::wstring g_quillfenPath;

int main(int argc, char** argv)
{
    return RunProgramTests(argc, argv, {{"PATH-TO-filecrc.exe", &g_filecrcPath}, {"PATH-TO-Quillfen.exe", &g_quillfenPath}});
}
