// The report as the one JSON document of filecrc verify --json.
#pragma once

#include "report/json.h"
#include "report/report_rows.h"
#include "report/report_stamp.h"

#include <vector>

// {"manifest", "files", ...}; with a stamp (the window's report), first
// {"checked": {"path", "time", "program", "version"}}. The console's has
// none: two runs of one check give the same bytes.
Json VerifyJsonDocument(const ReportHeader& header, const std::vector<ReportRow>& rows, const VerifyCounts& counts,
                        bool newFilesLooked, const ReportStamp* stamp = nullptr);
// {"path", "time", "program", "version"}
Json StampJson(const ReportStamp& stamp);
// A manifest that cannot be used: {"error": {"path", "line", "text"}}.
Json ProblemJsonDocument(const CString& path, int line, const CString& reason);
