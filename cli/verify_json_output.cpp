#include "cli/verify_output.h"

#include "cli/json_document.h"
#include "report/report_json.h"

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

    void Begin(const CString& path, const ParsedManifest& manifest) override
    {
        m_header = {path, manifest.version, manifest.folder};
    }

    void BeginSfv(const CString& path, const CString& folder, const SfvManifest& list) override
    {
        m_rows.StartSfv(list);
        m_header = {path, CString(), folder, true, list.encoding};
    }

    void OnEntry(const ManifestEntry& entry, Verdict verdict, uint32_t actual, CException* failure) override
    {
        m_rows.Entry(entry, verdict, actual, failure);
    }

    void OnNewFile(const wchar_t* name) override { m_rows.NewFile(name); }

    void End(const VerifyCounts& counts, bool newFilesLooked) override
    {
        m_rows.End();
        m_progress.Finish();
        WriteJson(m_out, VerifyJsonDocument(m_header, m_found, counts, newFilesLooked));
    }

private:
    ConsoleWriter& m_out;
    ReportHeader m_header;
    std::vector<ReportRow> m_found;
    ReportRowMaker m_rows{[this](ReportRow&& row) { m_found.push_back(std::move(row)); }};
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
