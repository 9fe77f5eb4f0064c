// A fuzzing campaign: starts from real inputs and refused ones, cuts every
// one short at every length, then mutates them for as many inputs or
// seconds as asked, checking each input placed just before a no-access page.
// A failing input is saved with a way to replay it; a crash or a hang is
// saved the same way.
//
//   NAME [--seeds FOLDER] [--seed N] (--inputs N | --seconds N) [--save FOLDER]
//   NAME --replay FILE
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct InputCheck {
    bool accepted = false;
    std::string failure; // empty when everything held
};

class InputMutator {
public:
    virtual ~InputMutator() = default;
    // The next input: a seed or an earlier input, changed.
    virtual std::string Next() = 0;
    // Offers an input as a base for later ones.
    virtual void Keep(const std::string& input) = 0;
};

struct Campaign {
    const char* name;       // the program's name, as its report line begins
    const char* savePrefix; // before the names of saved inputs
    const char* seedsUsage; // how the usage line names --seeds, when the seeds come from a folder
    // The seeds; `seedFolder` is what --seeds gave (may be empty).
    std::function<std::vector<std::string>(const std::string& seedFolder)> seeds;
    std::function<std::unique_ptr<InputMutator>(std::vector<std::string> seeds, uint64_t seed)> mutator;
    // Checks one input: `bytes`, read from `placed` (the same bytes, placed
    // where a read past their end faults).
    std::function<InputCheck(const std::string& bytes, const void* placed)> check;
};

// Runs the campaign that the command line asks for; returns the exit code.
int RunCampaign(int argc, char** argv, const Campaign& campaign);
