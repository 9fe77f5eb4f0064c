// The report as the one JSON document of filecrc verify --json.
#pragma once

#include "report/json.h"
#include "report/report_rows.h"
#include "report/report_stamp.h"

#include <vector>

// {"checked": {"path", "time", "program", "version"}, "manifest", "files", ...}
Json VerifyJsonDocument(const ReportStamp& stamp, const ReportHeader& header, const std::vector<ReportRow>& rows,
                        const VerifyCounts& counts, bool newFilesLooked);
// {"path", "time", "program", "version"}
Json StampJson(const ReportStamp& stamp);
// A manifest that cannot be used: {"error": {"path", "line", "text"}}.
Json ProblemJsonDocument(const CString& path, int line, const CString& reason);
