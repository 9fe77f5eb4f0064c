// Measurements that take turns over rounds, and the file of their seconds.
#pragma once

#include "report.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// One contender of a part's rounds: `measure` gives one run's seconds, kept
// in `times`; `name` names it on the line of its failure.
struct Measurement {
    std::string name;
    std::vector<double>* times;
    std::function<double()> measure;
};

// Runs `rounds` measured rounds after one that is not counted. Within a
// round the measurements take turns, and their order turns by one every
// round, so that the load of a shared machine, which drifts, and what one
// measurement leaves behind for the next weigh on all of them alike.
// `before` runs ahead of each measurement (what it throws ends the rounds).
// A measurement that throws is reported as failed, its times emptied, and
// it takes no more turns; the others go on.
void TakeTurns(Report& report, std::vector<Measurement> measurements, int rounds, const std::function<void()>& before);

// Each round's seconds, a line per round and a column per measurement, for a
// closer look at the noise; a measurement left out or failed (empty) has no
// column.
using RoundColumns = std::vector<std::pair<const char*, const std::vector<double>*>>;
void WriteRounds(const std::wstring& path, const RoundColumns& columns);
