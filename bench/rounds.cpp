#include "rounds.h"

#include "bench_files.h"

#include <cstdio>
#include <exception>

void TakeTurns(Report& report, std::vector<Measurement> measurements, int rounds, const std::function<void()>& before)
{
    for (int round = 0; round <= rounds; ++round) {
        for (size_t turn = 0; turn < measurements.size(); ++turn) {
            Measurement& measurement = measurements[(turn + static_cast<size_t>(round)) % measurements.size()];
            if (!measurement.measure)
                continue; // failed in an earlier turn
            before();
            try {
                const double seconds = measurement.measure();
                if (round > 0)
                    measurement.times->push_back(seconds);
            } catch (const std::exception& error) {
                report.Failed(measurement.name, error.what());
                measurement.times->clear();
                measurement.measure = nullptr;
            }
        }
    }
}

void WriteRounds(const std::wstring& path, const RoundColumns& columns)
{
    RoundColumns taken;
    for (const auto& column : columns)
        if (!column.second->empty())
            taken.push_back(column);
    std::string text;
    for (size_t at = 0; at < taken.size(); ++at)
        text += std::string(at ? "," : "") + taken[at].first;
    text += "\n";
    char value[32];
    for (size_t round = 0; !taken.empty() && round < taken[0].second->size(); ++round) {
        for (size_t at = 0; at < taken.size(); ++at) {
            std::snprintf(value, sizeof value, "%s%.6f", at ? "," : "", taken[at].second->at(round));
            text += value;
        }
        text += "\n";
    }
    WriteSmallFile(path, text);
}
