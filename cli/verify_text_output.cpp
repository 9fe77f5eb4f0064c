#include "cli/verify_output.h"

#include "release/digest_texts.h"
#include "framework/message_text.h"
#include "release/sfv_texts.h"
#include "release/verify_problems.h"
#include "res/resource.h"

#include <utility>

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

    void BeginSfv(const CString& path, const CString&, const SfvManifest& list) override
    {
        m_sfvNotes.Start(list);
        m_out.WriteLine(FormatText(IDS_SFV_HEADER, {path, EncodingText(list.encoding)}));
    }

    void BeginDigests(const CString& path, const CString&, const DigestManifest& list, bool given) override
    {
        if (!given)
            m_sfvNotes.Start(list.list);
        m_digestList = !given;
        m_out.WriteLine(given ? FormatText(IDS_DIGEST_GIVEN_HEADER, {AlgorithmsText(list), path})
                              : FormatText(IDS_DIGEST_HEADER, {path, AlgorithmsText(list), EncodingText(list.list.encoding)}));
    }

    void OnEntry(const ManifestEntry& entry, Verdict verdict, uint32_t actual, CException* failure) override
    {
        m_sfvNotes.BeforeEntry(m_sayBadLine, m_sayPadded);
        const std::optional<digests::Digest> expected = std::exchange(m_expectedDigest, std::nullopt);
        switch (verdict) {
        case Verdict::Matching:
            if (!m_quiet)
                Say(FormatText(IDS_VERIFY_MATCHING, {entry.name}));
            break;
        case Verdict::Changed:
            if (expected && m_foundDigest)
                Say(FormatText(IDS_VERIFY_CHANGED, {entry.name, DigestShown(*expected), DigestShown(*m_foundDigest)}));
            else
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

    void OnNewFile(const wchar_t* name) override
    {
        m_sfvNotes.Rest(m_sayBadLine, m_sayPadded);
        Say(FormatText(IDS_VERIFY_NEW, {name}));
    }

    void End(const VerifyCounts& counts, bool newFilesLooked) override
    {
        m_sfvNotes.Rest(m_sayBadLine, m_sayPadded);
        m_progress.Finish();
        CString summary = FormatText(IDS_VERIFY_SUMMARY, {NumberText(counts.matching), NumberText(counts.changed),
                                                          NumberText(counts.missing), NumberText(counts.unreadable)});
        if (newFilesLooked)
            summary += FormatText(IDS_VERIFY_SUMMARY_NEW, {NumberText(counts.added)});
        if (counts.malformed > 0)
            summary += FormatText(IDS_VERIFY_SUMMARY_MALFORMED, {NumberText(counts.malformed)});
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
    bool m_digestList = false;
    const SfvNotes::BadLineVisit m_sayBadLine = [this](const sfv::BadLine& bad) {
        Say(FormatText(IDS_SFV_BAD_LINE, {NumberText(static_cast<unsigned>(bad.line)), LineFaultText(bad.fault, m_digestList)}));
    };
    const SfvNotes::PaddedVisit m_sayPadded = [this](const SfvPaddedName& padded) {
        Say(FormatText(IDS_SFV_PADDED, {NumberText(static_cast<unsigned>(padded.line)), padded.written, padded.used}));
    };
};

} // namespace

std::unique_ptr<VerifyOutput> MakeTextOutput(ConsoleWriter& out, ConsoleWriter& err, ProgressLine& progress, bool quiet)
{
    return std::make_unique<TextOutput>(out, err, progress, quiet);
}
