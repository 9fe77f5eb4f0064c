#include "report/report_text.h"

#include "report/signature_report.h"

#include "release/digest_texts.h"
#include "release/sfv_texts.h"
#include "framework/message_text.h"
#include "res/resource.h"

namespace {

UINT LineTextId(const ReportRow& row)
{
    switch (row.kind) {
    case ReportRow::Kind::NewFile:
        return IDS_VERIFY_NEW;
    case ReportRow::Kind::BadLine:
        return IDS_SFV_BAD_LINE;
    case ReportRow::Kind::NotDownloaded:
        return IDS_VERIFY_NOT_DOWNLOADED;
    case ReportRow::Kind::Entry:
        break;
    }
    switch (row.verdict) {
    case Verdict::Matching:
        return IDS_VERIFY_MATCHING;
    case Verdict::Changed:
        return IDS_VERIFY_CHANGED;
    case Verdict::Missing:
        return IDS_VERIFY_MISSING;
    case Verdict::Unreadable:
        break;
    }
    return IDS_VERIFY_UNREADABLE;
}

// What a line's text says after the word in brackets that opens it.
CString AfterBrackets(const CString& line)
{
    const std::wstring& text = line.Str();
    const size_t close = text.find(L']');
    if (text.empty() || text[0] != L'[' || close == std::wstring::npos)
        return line;
    size_t from = close + 1;
    if (from < text.size() && text[from] == L' ')
        ++from;
    return CString(text.c_str() + from);
}

} // namespace

CString HeaderLine(const ReportHeader& header)
{
    switch (header.format) {
    case ReportHeader::Format::Sfv:
        return FormatText(IDS_SFV_HEADER, {header.path, EncodingText(header.encoding)});
    case ReportHeader::Format::DigestList:
        return FormatText(IDS_DIGEST_HEADER, {header.path, header.algorithms, EncodingText(header.encoding)});
    case ReportHeader::Format::GivenDigest:
        return FormatText(IDS_DIGEST_GIVEN_HEADER, {header.algorithms, header.path});
    case ReportHeader::Format::Manifest:
        break;
    }
    return FormatText(IDS_VERIFY_VERSION, {header.version});
}

std::vector<CString> HeaderLines(const ReportHeader& header)
{
    std::vector<CString> lines{HeaderLine(header)};
    if (header.weak)
        lines.push_back(FormatText(IDS_DIGEST_WEAK));
    return lines;
}

std::vector<CString> RowLines(const ReportRow& row)
{
    std::vector<CString> lines;
    // Not downloaded: told by the summary alone, as sha256sum --ignore-missing does.
    if (row.kind == ReportRow::Kind::NotDownloaded)
        return lines;
    if (row.padded)
        lines.push_back(FormatText(IDS_SFV_PADDED, {NumberText(static_cast<unsigned>(row.padded->line)),
                                                    row.padded->written, row.padded->used}));
    const UINT id = LineTextId(row);
    if (id == IDS_SFV_BAD_LINE)
        lines.push_back(FormatText(id, {NumberText(static_cast<unsigned>(row.line)), row.reason}));
    else if (id == IDS_VERIFY_CHANGED && row.given && row.expectedDigest && row.actualDigest)
        lines.push_back(FormatText(IDS_DIGEST_GIVEN_CHANGED,
                                   {row.name, DigestShown(*row.expectedDigest), DigestShown(*row.actualDigest)}));
    else if (id == IDS_VERIFY_CHANGED && row.given)
        lines.push_back(FormatText(IDS_DIGEST_GIVEN_CHANGED, {row.name, Crc32Hex(row.expected), Crc32Hex(row.actual)}));
    else if (id == IDS_VERIFY_CHANGED && row.expectedDigest && row.actualDigest)
        lines.push_back(FormatText(id, {row.name, DigestShown(*row.expectedDigest), DigestShown(*row.actualDigest)}));
    else if (id == IDS_VERIFY_CHANGED)
        lines.push_back(FormatText(id, {row.name, NumberText(row.expected), NumberText(row.actual)}));
    else if (id == IDS_VERIFY_UNREADABLE)
        lines.push_back(FormatText(id, {row.name, row.reason}));
    else
        lines.push_back(FormatText(id, {row.name}));
    return lines;
}

CString VerdictWord(const ReportRow& row)
{
    // The console's line for the row, "[word] …": the word is what stands
    // in its brackets.
    CString pattern;
    pattern.LoadString(LineTextId(row));
    const std::wstring& text = pattern.Str();
    const size_t close = text.find(L']');
    if (text.empty() || text[0] != L'[' || close == std::wstring::npos)
        return pattern;
    return CString(text.c_str() + 1, close - 1);
}

CString PaddedNote(const SfvPaddedName& padded)
{
    return AfterBrackets(
        FormatText(IDS_SFV_PADDED, {NumberText(static_cast<unsigned>(padded.line)), padded.written, padded.used}));
}

CString SummaryLine(const VerifyCounts& counts, bool newFilesLooked)
{
    CString summary = FormatText(IDS_VERIFY_SUMMARY, {NumberText(counts.matching), NumberText(counts.changed),
                                                      NumberText(counts.missing), NumberText(counts.unreadable)});
    if (newFilesLooked)
        summary += FormatText(IDS_VERIFY_SUMMARY_NEW, {NumberText(counts.added)});
    if (counts.malformed > 0)
        summary += FormatText(IDS_VERIFY_SUMMARY_MALFORMED, {NumberText(counts.malformed)});
    if (counts.notDownloaded > 0) {
        summary += FormatText(IDS_VERIFY_SUMMARY_NOT_DOWNLOADED, {NumberText(counts.notDownloaded)});
        if (counts.matching + counts.changed + counts.unreadable == 0)
            summary += FormatText(IDS_VERIFY_SUMMARY_NONE_CHECKED);
    }
    return summary;
}

CString SummaryLine(const ReportHeader& header, const VerifyCounts& counts, bool newFilesLooked)
{
    if (header.format != ReportHeader::Format::GivenDigest)
        return SummaryLine(counts, newFilesLooked);
    // One file: what became of it, not counts of one.
    if (counts.matching > 0)
        return FormatText(IDS_DIGEST_GIVEN_SUMMARY_MATCHING);
    if (counts.changed > 0)
        return FormatText(IDS_DIGEST_GIVEN_SUMMARY_CHANGED);
    if (counts.missing > 0)
        return FormatText(IDS_DIGEST_GIVEN_SUMMARY_MISSING);
    return FormatText(IDS_DIGEST_GIVEN_SUMMARY_UNREADABLE);
}

CString VerdictLine(const VerifyCounts& counts)
{
    return FormatText(counts.AllMatch() ? IDS_VERIFY_PASSED : IDS_VERIFY_FAILED);
}

CString ReportText(const ReportHeader& header, const std::vector<ReportRow>& rows, const VerifyCounts& counts,
                   bool newFilesLooked, const SignatureVerdict* signature)
{
    std::wstring text;
    if (signature && SignatureLineShown(*signature))
        text += SignatureLine(*signature).Str() + L"\r\n";
    for (const CString& line : HeaderLines(header))
        text += line.Str() + L"\r\n";
    for (const ReportRow& row : rows)
        for (const CString& line : RowLines(row))
            text += line.Str() + L"\r\n";
    text += SummaryLine(header, counts, newFilesLooked).Str() + L"\r\n";
    text += SignedVerdictLine(counts, signature).Str() + L"\r\n";
    return CString(std::move(text));
}
