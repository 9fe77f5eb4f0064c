#include "cli/verify_output.h"

#include "cli/json_document.h"
#include "report/report_json.h"

#include <utility>
#include <vector>

namespace {

class JsonOutput : public VerifyOutput {
public:
    JsonOutput(ConsoleWriter& out, ProgressLine& progress) : VerifyOutput(progress), m_out(out) {}

    void Refused(const ManifestProblem& problem) override
    {
        m_progress.Finish();
        WriteProblemJson(m_out, problem);
    }

    void Began(ReportHeader&& header) override { m_header = std::move(header); }

    void Row(ReportRow&& row) override { m_found.push_back(std::move(row)); }

    void Ended(const VerifyCounts& counts, bool newFilesLooked) override
    {
        m_progress.Finish();
        WriteJson(m_out, VerifyJsonDocument(m_header, m_found, counts, newFilesLooked));
    }

private:
    ConsoleWriter& m_out;
    ReportHeader m_header;
    std::vector<ReportRow> m_found;
};

} // namespace

void WriteProblemJson(ConsoleWriter& out, const ManifestProblem& problem)
{
    WriteJson(out, ProblemJsonDocument(problem.path, problem.line, problem.reason));
}

std::unique_ptr<VerifyOutput> MakeJsonOutput(ConsoleWriter& out, ProgressLine& progress)
{
    return std::make_unique<JsonOutput>(out, progress);
}
