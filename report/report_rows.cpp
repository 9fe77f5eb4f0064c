#include "report/report_rows.h"

#include "release/sfv_texts.h"
#include "release/verify_problems.h"

void ReportRowMaker::Entry(const ManifestEntry& entry, Verdict verdict, uint32_t actual, CException* failure)
{
    m_padded.reset();
    const int line = m_notes.BeforeEntry(m_onBadLine, m_onPadded);
    ReportRow row;
    row.verdict = verdict;
    row.name = entry.name;
    row.expected = entry.checksum;
    row.actual = verdict == Verdict::Matching || verdict == Verdict::Changed ? actual : 0;
    if (verdict == Verdict::Unreadable)
        row.reason = FailureText(failure);
    row.line = line;
    row.padded = std::move(m_padded);
    m_padded.reset();
    m_sink(std::move(row));
}

void ReportRowMaker::NewFile(const wchar_t* name)
{
    m_notes.Rest(m_onBadLine, m_onPadded);
    ReportRow row;
    row.kind = ReportRow::Kind::NewFile;
    row.name = CString(name);
    m_sink(std::move(row));
}

void ReportRowMaker::End()
{
    m_notes.Rest(m_onBadLine, m_onPadded);
}

void ReportRowMaker::BadLine(const sfv::BadLine& bad)
{
    ReportRow row;
    row.kind = ReportRow::Kind::BadLine;
    row.reason = LineFaultText(bad.fault);
    row.line = bad.line;
    m_sink(std::move(row));
}
