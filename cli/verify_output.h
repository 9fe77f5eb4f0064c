// How filecrc verify tells what it found: as text lines, one per finding
// as the check goes, or as one JSON document at the end. Both keep the
// progress line informed.
#pragma once

#include "cli/console_writer.h"
#include "cli/progress_line.h"
#include "report/row_report.h"

#include <memory>

class VerifyOutput : public RowReport {
public:
    explicit VerifyOutput(ProgressLine& progress) : m_progress(progress) {}

    void OnStart(size_t files, uint64_t bytes) override { m_progress.Begin(files, bytes); }
    void OnChecking(const ManifestEntry& entry, uint64_t size) override { m_progress.FileStarted(entry.name, size); }
    void OnBytesOfAllChecked(uint64_t bytes) override { m_progress.AllProgress(bytes); }

protected:
    ProgressLine& m_progress;
};

// The text lines; with `quiet`, none for a matching file.
std::unique_ptr<VerifyOutput> MakeTextOutput(ConsoleWriter& out, ConsoleWriter& err, ProgressLine& progress, bool quiet);
// One JSON document on standard output.
std::unique_ptr<VerifyOutput> MakeJsonOutput(ConsoleWriter& out, ProgressLine& progress);
// A manifest that cannot be used, as the one JSON document of a report.
void WriteProblemJson(ConsoleWriter& out, const ManifestProblem& problem);
