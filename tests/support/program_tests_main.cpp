#include "program_tests_main.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>

int RunProgramTests(int argc, char** argv, std::initializer_list<ProgramArgument> programs)
{
    testing::InitGoogleTest(&argc, argv);
    if (static_cast<size_t>(argc) < 1 + programs.size()) {
        std::fprintf(stderr, "usage: %s", argv[0]);
        for (const ProgramArgument& program : programs)
            std::fprintf(stderr, " %s", program.usageName);
        std::fprintf(stderr, "\n");
        return 2;
    }
    int index = 1;
    for (const ProgramArgument& program : programs)
        *program.path = WindowsPathOf(argv[index++]);
    return RUN_ALL_TESTS();
}
