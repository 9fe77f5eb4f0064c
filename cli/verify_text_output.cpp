#include "cli/verify_output.h"

#include "report/report_text.h"
#include "report/signature_report.h"

#include <optional>

namespace {

class TextOutput : public VerifyOutput {
public:
    TextOutput(ConsoleWriter& out, ConsoleWriter& err, ProgressLine& progress, bool quiet)
        : VerifyOutput(progress), m_out(out), m_err(err), m_quiet(quiet)
    {
    }

    void Refused(const ManifestProblem& problem) override
    {
        m_progress.Finish();
        m_err.WriteLine(problem.message);
    }

    void Signature(const SignatureVerdict& verdict) override
    {
        m_signature = verdict;
        if (SignatureLineShown(verdict))
            m_out.WriteLine(SignatureLine(verdict));
    }

    void Began(ReportHeader&& header) override
    {
        for (const CString& line : HeaderLines(header))
            m_out.WriteLine(line);
        m_header = std::move(header);
    }

    void Row(ReportRow&& row) override { Say(row); }

    void Ended(const VerifyCounts& counts, bool newFilesLooked) override
    {
        m_progress.Finish();
        m_out.WriteLine(SummaryLine(m_header, counts, newFilesLooked));
        m_out.WriteLine(SignedVerdictLine(counts, m_signature ? &*m_signature : nullptr));
    }

private:
    // A row's lines; on a console the progress line makes way for them.
    void Say(const ReportRow& row)
    {
        std::vector<CString> lines = RowLines(row);
        // Quiet, a matching file's line goes; a note on its padded name stays.
        if (m_quiet && !row.IsProblem() && !lines.empty())
            lines.pop_back();
        for (const CString& line : lines) {
            if (m_out.IsConsole())
                m_progress.Hide();
            m_out.WriteLine(line);
        }
    }

    ConsoleWriter& m_out;
    ConsoleWriter& m_err;
    bool m_quiet;
    std::optional<SignatureVerdict> m_signature;
    ReportHeader m_header;
};

} // namespace

std::unique_ptr<VerifyOutput> MakeTextOutput(ConsoleWriter& out, ConsoleWriter& err, ProgressLine& progress, bool quiet)
{
    return std::make_unique<TextOutput>(out, err, progress, quiet);
}
