// The report as the one JSON document of filecrc verify --json.
#pragma once

#include "report/json.h"
#include "report/report_rows.h"

#include <vector>

Json VerifyJsonDocument(const ReportHeader& header, const std::vector<ReportRow>& rows, const VerifyCounts& counts,
                        bool newFilesLooked);
// A manifest that cannot be used: {"error": {"path", "line", "text"}}.
Json ProblemJsonDocument(const CString& path, int line, const CString& reason);
