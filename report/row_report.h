// A report of CheckRelease that hears the verification as both front ends
// show it: its header once it begins, then its rows in the report's order
// (ReportRowMaker), then the end.
#pragma once

#include "release/check_release.h"
#include "report/report_rows.h"

#include <utility>

class RowReport : public ReleaseCheckReport {
public:
    void Begin(const CString& path, const ParsedManifest& manifest) override { Began(m_rows.Begin(path, manifest)); }
    void BeginSfv(const CString& path, const CString& folder, const SfvManifest& list) override
    {
        Began(m_rows.BeginSfv(path, folder, list));
    }
    void BeginDigests(const CString& path, const CString& folder, const DigestManifest& list, bool given) override
    {
        Began(m_rows.BeginDigests(path, folder, list, given));
    }
    void OnEntryDigests(const digests::Digest& expected, const digests::Digest* found) override
    {
        m_rows.EntryDigests(expected, found);
    }
    void OnEntry(const ManifestEntry& entry, Verdict verdict, uint32_t actual, CException* failure) override
    {
        m_rows.Entry(entry, verdict, actual, failure);
    }
    void OnNewFile(const wchar_t* name) override { m_rows.NewFile(name); }
    void OnNotDownloaded(const ManifestEntry& entry) override { m_rows.NotDownloaded(entry); }
    void End(const VerifyCounts& counts, bool newFilesLooked) override
    {
        m_rows.End();
        Ended(counts, newFilesLooked);
    }

protected:
    // The check has begun: what its report says first.
    virtual void Began(ReportHeader&& header) = 0;
    // The next row, as soon as it is known.
    virtual void Row(ReportRow&& row) = 0;
    // The check is done (End's counts), every row told.
    virtual void Ended(const VerifyCounts& counts, bool newFilesLooked) = 0;

private:
    ReportRowMaker m_rows{[this](ReportRow&& row) { Row(std::move(row)); }};
};
