// The ZIP reader's fuzzing campaign: the small archives of
// tests/archive/make_fixtures.py, cut and mutated; the directory read and
// every member of an accepted input checked.
//
//   archive_fuzz --seeds FOLDER [--seed N] [--inputs N | --seconds N] [--save FOLDER]
//   archive_fuzz --replay FILE
#include "archive_mutations.h"
#include "archive_properties.h"
#include "campaign.h"
#include "temp_folder.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Every archive (*.zip) of the folder, in the order of their names.
std::vector<std::string> Seeds(const std::string& folder)
{
    const std::wstring path = WindowsPathOf(folder.c_str());
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry{};
    HANDLE search = ::FindFirstFileW((path + L"\\*.zip").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do
            names.push_back(entry.cFileName);
        while (::FindNextFileW(search, &entry));
        ::FindClose(search);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> seeds;
    for (const std::wstring& name : names)
        seeds.push_back(ReadFileBytes(path + L"\\" + name));
    if (seeds.empty()) {
        fprintf(stderr, "archive_fuzz: no archives in %s (tests/archive/make_fixtures.py makes them)\n", folder.c_str());
        std::exit(2);
    }
    return seeds;
}

} // namespace

int main(int argc, char** argv)
{
    const Campaign campaign{
        "archive_fuzz",
        "archive-",
        " --seeds FOLDER",
        Seeds,
        [](std::vector<std::string> seeds, uint64_t seed) -> std::unique_ptr<InputMutator> {
            return std::make_unique<ArchiveMutator>(std::move(seeds), seed);
        },
        CheckArchiveInput,
    };
    return RunCampaign(argc, argv, campaign);
}
