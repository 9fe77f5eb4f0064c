// The GUI tests take the program to drive as their first argument.
#include "gui_test_context.h"
#include "program_tests_main.h"

std::wstring g_programPath;

int main(int argc, char** argv)
{
    return RunProgramTests(argc, argv, {{"PATH-TO-Quillfen.exe", &g_programPath}});
}
