// How the benchmark reports. Its output goes to a file that make bench shows
// as it grows, so each line is written the moment its figures are known.
// The benchmark runs in parts (a part measures something and prints its
// lines); a part that fails, or one measurement of a part's rounds, says so
// on a line of its own, "NAME: failed: WHY", and the other parts still run.
// The closing lines (targets, then each part's figures of the best rounds)
// come last, with a line naming what failed; the exit status is then 1.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// printf to the report, written at once; Format gives the same text as a
// string.
void Line(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));
std::string Format(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));

class Report {
public:
    // Runs the part `name`; what it throws is its failure, and the run goes on.
    void Run(const std::string& name, const std::function<void()>& part);
    // Reports `name`'s failure at once, and among the closing lines.
    void Failed(const std::string& name, const std::string& why);

    // A closing line: a target's verdict, or a part's figures of its best rounds.
    void Target(const std::string& line);
    void Closing(const std::string& line);

    // Prints the closing lines; returns the exit status, 1 when anything failed.
    int Finish() const;

private:
    std::vector<std::string> m_targets;
    std::vector<std::string> m_closing;
    std::vector<std::string> m_failed;
};
