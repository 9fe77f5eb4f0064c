#include "viewer/window_report.h"

#include "framework/file_replace.h"
#include "framework/message_text.h"
#include "report/report_json.h"
#include "report/report_text.h"
#include "res/resource.h"

namespace {

std::wstring Lines(std::initializer_list<CString> lines)
{
    std::wstring text;
    for (const CString& line : lines)
        text += line.Str() + L"\r\n";
    return text;
}

} // namespace

CString RowsText(const std::vector<const ReportRow*>& rows)
{
    std::wstring text;
    for (const ReportRow* row : rows)
        for (const CString& line : RowLines(*row))
            text += line.Str() + L"\r\n";
    return CString(std::move(text));
}

CString WindowReportText(const FinishedCheck& check, const std::vector<ReportRow>& rows)
{
    if (check.problem || !check.header)
        return CString(Lines({check.problem ? check.problem->message : CString()}));
    if (check.outcome != CheckOutcome::Stopped)
        return ReportText(*check.header, rows, check.counts, check.newFilesLooked);
    // Stopped: what was found, and that it proves nothing.
    std::vector<const ReportRow*> all;
    for (const ReportRow& row : rows)
        all.push_back(&row);
    std::wstring header;
    for (const CString& line : HeaderLines(*check.header))
        header += line.Str() + L"\r\n";
    return CString(header + RowsText(all).Str() +
                   Lines({SummaryLine(check.counts, check.newFilesLooked), FormatText(IDS_VIEWER_STOPPED)}));
}

std::string WindowReportJson(const FinishedCheck& check, const std::vector<ReportRow>& rows)
{
    if (check.problem || !check.header) {
        const ManifestProblem problem = check.problem.value_or(ManifestProblem());
        return JsonDocumentText(ProblemJsonDocument(problem.path, problem.line, problem.reason));
    }
    Json document = VerifyJsonDocument(*check.header, rows, check.counts, check.newFilesLooked);
    if (check.outcome == CheckOutcome::Stopped)
        document["stopped"] = true;
    return JsonDocumentText(document);
}

void SaveReport(const CString& path, bool json, const FinishedCheck& check, const std::vector<ReportRow>& rows)
{
    std::string bytes;
    if (json) {
        bytes = WindowReportJson(check, rows);
    } else {
        bytes = "\xEF\xBB\xBF";
        // A half of a surrogate pair, which UTF-8 cannot carry, becomes U+FFFD.
        const CString report = WindowReportText(check, rows);
        const std::wstring& text = report.Str();
        const int count = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<size_t>(count), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), count, nullptr, nullptr);
        bytes += utf8;
    }
    // A report saved over an earlier one is the old one or the new one, whole.
    AfxWriteFileInPlace(path, bytes.data(), bytes.size());
}
