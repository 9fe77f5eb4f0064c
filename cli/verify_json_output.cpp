#include "cli/verify_output.h"

#include "cli/json_document.h"
#include "report/report_json.h"
#include "report/signature_report.h"

#include <optional>
#include <utility>
#include <vector>

namespace {

class JsonOutput : public VerifyOutput {
public:
    JsonOutput(ConsoleWriter& out, ProgressLine& progress) : VerifyOutput(progress), m_out(out) {}

    void Refused(const ManifestProblem& problem) override
    {
        m_progress.Finish();
        Json document = ProblemJsonDocument(problem.path, problem.line, problem.reason);
        document["signature"] = SignatureJson(m_signature ? &*m_signature : nullptr);
        WriteJson(m_out, document);
    }

    void Signature(const SignatureVerdict& verdict) override { m_signature = verdict; }

    void Began(ReportHeader&& header) override { m_header = std::move(header); }

    void Row(ReportRow&& row) override { m_found.push_back(std::move(row)); }

    void Ended(const VerifyCounts& counts, bool newFilesLooked) override
    {
        m_progress.Finish();
        Json document = VerifyJsonDocument(m_header, m_found, counts, newFilesLooked);
        document["signature"] = SignatureJson(m_signature ? &*m_signature : nullptr);
        WriteJson(m_out, document);
    }

private:
    ConsoleWriter& m_out;
    ReportHeader m_header;
    std::vector<ReportRow> m_found;
    std::optional<SignatureVerdict> m_signature;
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
