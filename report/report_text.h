// The report as text lines, exactly as filecrc verify prints them: the
// header line, each row's lines, the summary line and the verdict.
#pragma once

#include "report/report_rows.h"

#include <vector>

CString HeaderLine(const ReportHeader& header);
// The header line, and after it, once, for MD5 and SHA-1 digests the note
// that such a digest shows damage, not tampering.
std::vector<CString> HeaderLines(const ReportHeader& header);
// A row's lines: an SFV entry found without its padding has the note's
// line before its own; a differing digest is shown shortened (DigestShown).
std::vector<CString> RowLines(const ReportRow& row);
// The word the row's line has in brackets: 一致, 已更改, 缺失, 无法读取,
// 新增, 格式错误.
CString VerdictWord(const ReportRow& row);
// The note on a padded name, as its line says it, without the brackets.
CString PaddedNote(const SfvPaddedName& padded);
CString SummaryLine(const VerifyCounts& counts, bool newFilesLooked);
// The summary line of the report `header` begins: for one file against a
// given digest, what became of it ("文件与给定的摘要一致"); else the counts.
CString SummaryLine(const ReportHeader& header, const VerifyCounts& counts, bool newFilesLooked);
// 校验通过！ or 校验未通过！
CString VerdictLine(const VerifyCounts& counts);

// The whole report, lines ended by CR LF, as filecrc verify writes it
// without --quiet.
CString ReportText(const ReportHeader& header, const std::vector<ReportRow>& rows, const VerifyCounts& counts,
                   bool newFilesLooked);
