// The archive tests take the folder that make_fixtures.py filled as their
// argument.
#include "fixtures.h"
#include "program_tests_main.h"

std::wstring g_fixtureFolder;

int main(int argc, char** argv)
{
    return RunProgramTests(argc, argv, {{"FIXTURE-FOLDER (made by tests/archive/make_fixtures.py)", &g_fixtureFolder}});
}
