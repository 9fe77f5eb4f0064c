#include "cold_bench.h"

#include "figures.h"
#include "folder_bench.h"
#include "rounds.h"
#include "timed_runs.h"

#include <windows.h>

namespace {

// Timed runs from disk, after a first one that is not counted.
constexpr int kColdRounds = 5;
constexpr DWORD kSettleMs = 200;

// Seconds per round of each measurement from disk; gen32 stays empty when
// the shipped 32-bit build is left out.
struct ColdTimings {
    std::vector<double> gen, oneWorker, inTurn, gen32, sevenZip;
};

ColdTimings TimeCold(Report& report, const FixtureFolder& folder, const CrcTable& expected, const PeerRunner& peers,
                     const Options& options)
{
    ColdTimings timings;
    std::vector<Measurement> measurements = {
        {"gen (cold)", &timings.gen, [&] { return TimeGeneration(folder, expected, DefaultWorkers()); }},
        {"one worker (cold)", &timings.oneWorker, [&] { return TimeGeneration(folder, expected, 1); }},
        {"inturn (cold)", &timings.inTurn, [&] { return TimeGeneration(folder, expected, 0); }},
        {"7z (cold)", &timings.sevenZip,
         [&] { return TimePeer(peers, folder, options.sevenZip, k7zipHashArgs, expected, "7-Zip"); }},
    };
    if (options.Shipped32()) {
        measurements.push_back({"gen32 (cold)", &timings.gen32, [&] {
            return TimeConsoleGeneration(peers, folder, options.filecrc32, expected, "the 32-bit filecrc.exe");
        }});
    }
    TakeTurns(report, std::move(measurements), options.Rounds(kColdRounds), [&] {
        peers.Run(folder.path, L"/bin/bash", {options.dropScript}, 0);
        ::Sleep(kSettleMs);
    });
    return timings;
}

} // namespace

void RunColdPart(Report& report, const std::wstring& root, const FixtureFolder& large, const CrcTable& expected,
                 const PeerRunner& peers, const Options& options)
{
    const ColdTimings cold = TimeCold(report, large, expected, peers, options);
    WriteRounds(root + L"\\rounds-cold.csv", {{"gen", &cold.gen},
                                               {"one-worker", &cold.oneWorker},
                                               {"in-turn", &cold.inTurn},
                                               {"7z", &cold.sevenZip},
                                               {"gen32", &cold.gen32}});
    const uint64_t bytes = large.TotalBytes();
    const Ratio gen = RatioOf(cold.sevenZip, cold.gen);
    Line("cold:   %d rounds, the page cache emptied before each run; gen %s MB/s, 7z %s MB/s; gen/7z %s (rounds %s to "
         "%s), best %s",
         options.Rounds(kColdRounds), Fixed(MBps(bytes, Median(cold.gen)), 0).c_str(), Fixed(MBps(bytes, Median(cold.sevenZip)), 0).c_str(),
         Fixed(gen.median, 2).c_str(), Fixed(gen.lowest, 2).c_str(), Fixed(gen.highest, 2).c_str(),
         Fixed(gen.best, 2).c_str());
    const Ratio toInTurn = RatioOf(cold.inTurn, cold.gen);
    const Ratio oneToInTurn = RatioOf(cold.inTurn, cold.oneWorker);
    Line("cold:   %u workers %s MB/s, one worker %s MB/s, in turn (the dialog's way, one reader) %s MB/s; gen/in-turn "
         "%s (rounds %s to %s), one-worker/in-turn %s",
         DefaultWorkers(), Fixed(MBps(bytes, Median(cold.gen)), 0).c_str(),
         Fixed(MBps(bytes, Median(cold.oneWorker)), 0).c_str(), Fixed(MBps(bytes, Median(cold.inTurn)), 0).c_str(),
         Fixed(toInTurn.median, 2).c_str(), Fixed(toInTurn.lowest, 2).c_str(), Fixed(toInTurn.highest, 2).c_str(),
         Fixed(oneToInTurn.median, 2).c_str());
    const double coldVs7zip = gen.best;
    const double coldToInTurn = toInTurn.best;
    bool met = coldVs7zip >= 1.5 && coldToInTurn >= 1.0;
    std::string closing = Format("cold: vs-7zip %s to-in-turn %s", Fixed(coldVs7zip, 2).c_str(), Fixed(coldToInTurn, 2).c_str());
    double cold32Vs7zip = 0;
    if (options.Shipped32()) {
        const Ratio gen32 = RatioOf(cold.sevenZip, cold.gen32);
        Line("cold:   gen32 %s MB/s; gen32/7z %s (rounds %s to %s), best %s",
             Fixed(MBps(bytes, Median(cold.gen32)), 0).c_str(), Fixed(gen32.median, 2).c_str(),
             Fixed(gen32.lowest, 2).c_str(), Fixed(gen32.highest, 2).c_str(), Fixed(gen32.best, 2).c_str());
        cold32Vs7zip = gen32.best;
        met = met && cold32Vs7zip >= 0.95;
        closing += " shipped32 " + Fixed(cold32Vs7zip, 2);
    }
    report.Target(Format("targets (cold: vs-7zip >= 1.50 and to-in-turn >= 1.00, best rounds): %s",
                         TargetVerdict(met, {coldVs7zip, coldToInTurn, cold32Vs7zip})));
    report.Closing(closing);
}
