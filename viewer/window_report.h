// What the window hands on of a finished check: the text report (as
// filecrc verify prints it, after lines naming the path checked, the time
// and the program's version) and the JSON document (as --json writes it),
// for the clipboard and for a file.
#pragma once

#include "release/check_release.h"
#include "release/list_signature.h"
#include "report/report_rows.h"
#include "report/report_stamp.h"

#include <optional>
#include <string>
#include <vector>

struct FinishedCheck {
    ReportStamp stamp;
    CheckOutcome outcome = CheckOutcome::Refused;
    std::optional<ReportHeader> header;
    VerifyCounts counts;
    bool newFilesLooked = false;
    std::optional<ManifestProblem> problem; // refused
    std::optional<SignatureVerdict> signature; // the list's, once looked at
};

// A row's lines, for the rows selected.
CString RowsText(const std::vector<const ReportRow*>& rows);
CString WindowReportText(const FinishedCheck& check, const std::vector<ReportRow>& rows);
std::string WindowReportJson(const FinishedCheck& check, const std::vector<ReportRow>& rows);
// Writes the report to `path`: the text in UTF-8 with a byte order mark
// (for Notepad), or the JSON document. Raises CFileException* when the file
// cannot be written.
void SaveReport(const CString& path, bool json, const FinishedCheck& check, const std::vector<ReportRow>& rows);
