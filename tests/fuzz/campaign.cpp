/*
 * Checks one saved file again, or tries each seed at every length from empty to whole and then
 * mutated inputs, until a limit is reached or something fails. Try publishes the input at hand and
 * a count of finished ones in globals, which is how the crash handler and the watchdog thread
 * reach them. The save settings are globals for the same reason and are set before either is
 * started. The exit code tells the outcomes apart: 0 for no failure, 1 for a failure, 3 for a
 * crash, 4 for a hang, 64 for bad usage.
 */
#include "campaign.h"

#include "guarded_input.h"
#include "temp_folder.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counted in polls about one second apart, so the limit is approximate.
constexpr DWORD kHangSeconds = 30;

struct Options {
    uint64_t seed = 1;
    uint64_t inputs = 0;  // 0: until the time is up
    uint64_t seconds = 0; // 0: until the inputs are done
    std::string save;     // folder for failing inputs, as given
    std::string replay;
    std::string seeds;    // folder of seed inputs, as given
};

// What the crash and hang handlers need to save the input at hand.
const std::string* g_current = nullptr;
std::string g_saveFolder;
uint64_t g_seed = 0;
const char* g_savePrefix = "";
// Inputs whose check has returned. Atomic because the watchdog thread reads it while the main
// thread counts.
std::atomic<uint64_t> g_tried{0};

// Saves the input at hand as KIND-SEED-NUMBER.bin and prints how to replay it.
void SaveFailure(const char* kind, const std::string& input)
{
    if (g_saveFolder.empty()) {
        printf("%s: no --save folder given, the input is not kept\n", kind);
        return;
    }
    // With seed 7, a count of 12 and no prefix, a crash becomes crash-7-12.bin. Try counts an
    // input before it saves a failure, while a crash or hang is saved before the count, so the
    // same input would get a number one higher as a failure.
    const std::string name = g_savePrefix + std::string(kind) + "-" + std::to_string(g_seed) + "-" + std::to_string(g_tried.load()) + ".bin";
    const std::string path = g_saveFolder + "/" + name;
    const std::wstring windowsFolder = WindowsPathOf(g_saveFolder.c_str());
    ::CreateDirectoryW(windowsFolder.c_str(), nullptr);
    WriteFileBytes(WindowsPathOf(path.c_str()), input);
    printf("saved: %s\nreplay: make fuzz REPLAY=%s\n", path.c_str(), path.c_str());
    // TerminateProcess, which follows a crash or hang, does not flush stdio buffers; without this
    // the replay line could be lost.
    fflush(stdout);
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* info)
{
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    // A vectored handler sees exceptions before any catch block does, so the rest, C++ exceptions
    // among them, must be passed on for normal handling.
    if (code != EXCEPTION_ACCESS_VIOLATION && code != EXCEPTION_STACK_OVERFLOW && code != EXCEPTION_INT_DIVIDE_BY_ZERO &&
        code != EXCEPTION_ILLEGAL_INSTRUCTION)
        return EXCEPTION_CONTINUE_SEARCH;
    printf("crash: exception 0x%08lX on input %llu\n", static_cast<unsigned long>(code),
           static_cast<unsigned long long>(g_tried.load()));
    // Still null when the crash comes before the first call of Try, for instance while the seeds
    // are made.
    if (g_current)
        SaveFailure("crash", *g_current);
    ::TerminateProcess(::GetCurrentProcess(), 3);
    return EXCEPTION_CONTINUE_SEARCH;
}

// Ends the campaign when one input takes longer than any input should.
void WatchForHangs(const std::atomic<bool>& done)
{
    uint64_t seen = g_tried.load();
    DWORD still = 0;
    // The flag is looked at once per poll, so joining this thread can take up to about a second.
    while (!done.load()) {
        ::Sleep(1000);
        const uint64_t now = g_tried.load();
        // Counts polls in a row without progress: if the count stays at 40, this goes 1, 2, 3 and
        // so on, and one finished input sets it back to 0.
        still = now == seen ? still + 1 : 0;
        seen = now;
        if (still >= kHangSeconds) {
            printf("hang: input %llu has not returned after %lu s\n", static_cast<unsigned long long>(now),
                   static_cast<unsigned long>(kHangSeconds));
            if (g_current)
                SaveFailure("hang", *g_current);
            ::TerminateProcess(::GetCurrentProcess(), 4);
        }
    }
}

// Checks one input; a failure is printed and saved.
InputCheck Try(const Campaign& campaign, const std::string& input, GuardedInput& guarded)
{
    // Must come before the check, so that a crash or hang inside it finds this input.
    g_current = &input;
    const InputCheck check = campaign.check(input, guarded.Place(input));
    // Counted only once the check has returned: an unchanged count is what the watchdog takes for
    // a hang.
    ++g_tried;
    if (!check.failure.empty()) {
        printf("failure: %s\n", check.failure.c_str());
        SaveFailure("failure", input);
    }
    return check;
}

// Runs before the crash handler and the watchdog are set up, so a crashing input faults here as in
// any program, which suits a debugger.
int Replay(const Campaign& campaign, const std::string& file)
{
    const std::string input = ReadFileBytes(WindowsPathOf(file.c_str()));
    GuardedInput guarded;
    const InputCheck check = campaign.check(input, guarded.Place(input));
    printf("%s: %zu bytes, %s, %s\n", file.c_str(), input.size(), check.accepted ? "accepted" : "refused",
           check.failure.empty() ? "everything holds" : check.failure.c_str());
    return check.failure.empty() ? 0 : 1;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Every option takes a value, so a last one without it is refused.
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        if (option == "--seed")
            options.seed = std::strtoull(value, nullptr, 10);
        else if (option == "--inputs")
            options.inputs = std::strtoull(value, nullptr, 10);
        else if (option == "--seconds")
            options.seconds = std::strtoull(value, nullptr, 10);
        else if (option == "--save")
            options.save = value;
        else if (option == "--replay")
            options.replay = value;
        else if (option == "--seeds")
            options.seeds = value;
        else
            return false;
    }
    // Without a limit the mutation loop would never end by itself. Text that is not a number reads
    // as 0, so "--inputs x" alone is refused too.
    return options.inputs != 0 || options.seconds != 0 || !options.replay.empty();
}

} // namespace

int RunCampaign(int argc, char** argv, const Campaign& campaign)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        fprintf(stderr, "usage: %s%s [--seed N] (--inputs N | --seconds N) [--save FOLDER]\n"
                        "       %s --replay FILE\n",
                campaign.name, campaign.seedsUsage, campaign.name);
        return 64;
    }
    if (!options.replay.empty())
        return Replay(campaign, options.replay);

    g_seed = options.seed;
    g_saveFolder = options.save;
    g_savePrefix = campaign.savePrefix;
    ::AddVectoredExceptionHandler(1, OnCrash);
    std::atomic<bool> done{false};
    std::thread watchdog(WatchForHangs, std::cref(done));

    const std::vector<std::string> seeds = campaign.seeds(options.seeds);
    GuardedInput guarded;
    uint64_t accepted = 0;
    bool failed = false;
    // Every seed cut short at every length.
    for (const std::string& seed : seeds)
        for (size_t length = 0; length <= seed.size() && !failed; ++length)
            failed = !Try(campaign, seed.substr(0, length), guarded).failure.empty();
    // Cuts do not use up --inputs: seeds of 3 and 5 bytes give 4 + 6 = 10 cuts, and --inputs 100
    // then stops at 110 tried.
    const uint64_t cuts = g_tried.load();

    const std::unique_ptr<InputMutator> mutator = campaign.mutator(seeds, options.seed);
    // The clock starts after the cuts, so --seconds limits the mutations alone.
    const ULONGLONG until = ::GetTickCount64() + options.seconds * 1000;
    // When both limits are given, the one reached first ends the loop.
    while (!failed && (options.inputs == 0 || g_tried.load() < cuts + options.inputs) &&
           (options.seconds == 0 || ::GetTickCount64() < until)) {
        const std::string input = mutator->Next();
        const InputCheck check = Try(campaign, input, guarded);
        failed = !check.failure.empty();
        // Accepted cuts are not included in this number.
        accepted += check.accepted ? 1 : 0;
        // Accepted inputs, and some refused ones, are bases for later inputs.
        if (check.accepted || (g_tried.load() & 7) == 0)
            mutator->Keep(input);
    }
    // Must be set before the join, which would otherwise wait forever.
    done = true;
    watchdog.join();
    printf("%s: seed %llu, %llu inputs tried (%llu cuts of %zu seeds, then mutations), %llu accepted, %s\n",
           campaign.name, static_cast<unsigned long long>(options.seed), static_cast<unsigned long long>(g_tried.load()),
           static_cast<unsigned long long>(cuts), seeds.size(), static_cast<unsigned long long>(accepted),
           failed ? "1 failure" : "0 failures");
    return failed ? 1 : 0;
}
