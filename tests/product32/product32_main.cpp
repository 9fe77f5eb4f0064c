// The tests of the shipped 32-bit programs take the Quillfen.exe and the
// filecrc.exe to run as their two arguments.
#include "program_tests_main.h"
#include "shipped_programs.h"

std::wstring g_shippedQuillfen;
std::wstring g_shippedFilecrc;
std::wstring g_shippedFilecrcw;

int main(int argc, char** argv)
{
    return RunProgramTests(argc, argv, {{"PATH-TO-32-BIT-Quillfen.exe", &g_shippedQuillfen},
                                        {"PATH-TO-32-BIT-filecrc.exe", &g_shippedFilecrc},
                                        {"PATH-TO-32-BIT-filecrcw.exe", &g_shippedFilecrcw}});
}
