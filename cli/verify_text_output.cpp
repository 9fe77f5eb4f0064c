#include "cli/verify_output.h"

#include "cli/message_text.h"
#include "cli/verify_problems.h"
#include "res/resource.h"

namespace {

class TextOutput : public VerifyOutput {
public:
    TextOutput(ConsoleWriter& out, ConsoleWriter& err, ProgressLine& progress, bool quiet)
        : VerifyOutput(progress), m_out(out), m_err(err), m_quiet(quiet)
    {
    }

    void Refused(const ManifestProblem& problem) override { m_err.WriteLine(problem.message); }

    void Begin(const CString&, const ParsedManifest& manifest) override
    {
        m_out.WriteLine(FormatText(IDS_VERIFY_VERSION, {manifest.version}));
    }

    void OnEntry(const ManifestEntry& entry, Verdict verdict, uint32_t actual, CException* failure) override
    {
        switch (verdict) {
        case Verdict::Matching:
            if (!m_quiet)
                Say(FormatText(IDS_VERIFY_MATCHING, {entry.name}));
            break;
        case Verdict::Changed:
            Say(FormatText(IDS_VERIFY_CHANGED, {entry.name, NumberText(entry.checksum), NumberText(actual)}));
            break;
        case Verdict::Missing:
            Say(FormatText(IDS_VERIFY_MISSING, {entry.name}));
            break;
        case Verdict::Unreadable:
            Say(FormatText(IDS_VERIFY_UNREADABLE, {entry.name, FailureText(failure)}));
            break;
        }
    }

    void OnNewFile(const wchar_t* name) override { Say(FormatText(IDS_VERIFY_NEW, {name})); }

    void End(const VerifyCounts& counts, bool newFilesLooked) override
    {
        m_progress.Finish();
        CString summary = FormatText(IDS_VERIFY_SUMMARY, {NumberText(counts.matching), NumberText(counts.changed),
                                                          NumberText(counts.missing), NumberText(counts.unreadable)});
        if (newFilesLooked)
            summary += FormatText(IDS_VERIFY_SUMMARY_NEW, {NumberText(counts.added)});
        m_out.WriteLine(summary);
        m_out.WriteLine(FormatText(counts.AllMatch() ? IDS_VERIFY_PASSED : IDS_VERIFY_FAILED));
    }

private:
    // A line of the report; on a console the progress line makes way for it.
    void Say(const CString& line)
    {
        if (m_out.IsConsole())
            m_progress.Hide();
        m_out.WriteLine(line);
    }

    ConsoleWriter& m_out;
    ConsoleWriter& m_err;
    bool m_quiet;
};

} // namespace

std::unique_ptr<VerifyOutput> MakeTextOutput(ConsoleWriter& out, ConsoleWriter& err, ProgressLine& progress, bool quiet)
{
    return std::make_unique<TextOutput>(out, err, progress, quiet);
}
