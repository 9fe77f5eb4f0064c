#include "report/report_rows.h"

#include "release/digest_texts.h"
#include "release/sfv_texts.h"
#include "release/verify_problems.h"

#include <utility>

ReportHeader ReportRowMaker::Begin(const CString& path, const ParsedManifest& manifest)
{
    ReportHeader header;
    header.path = path;
    header.version = manifest.version;
    header.folder = manifest.folder;
    return header;
}

ReportHeader ReportRowMaker::BeginSfv(const CString& path, const CString& folder, const SfvManifest& list)
{
    m_notes.Start(list);
    ReportHeader header;
    header.path = path;
    header.folder = folder;
    header.format = ReportHeader::Format::Sfv;
    header.encoding = list.encoding;
    return header;
}

ReportHeader ReportRowMaker::BeginDigests(const CString& path, const CString& folder, const DigestManifest& list,
                                          bool given)
{
    if (!given)
        m_notes.Start(list.list);
    m_digestList = !given;
    m_given = given;
    ReportHeader header;
    header.path = path;
    header.folder = folder;
    header.format = given ? ReportHeader::Format::GivenDigest : ReportHeader::Format::DigestList;
    header.encoding = list.list.encoding;
    header.algorithms = AlgorithmsText(list);
    for (const digests::Digest& digest : list.digests)
        header.weak = header.weak || digest.algorithm == digests::Algorithm::Md5 || digest.algorithm == digests::Algorithm::Sha1;
    if (const std::optional<digests::Algorithm> algorithm = list.Algorithm())
        header.algorithmName = digests::LowerName(*algorithm);
    else if (list.digests.empty()) // a CRC-32 given on the command line
        header.algorithmName = "crc32";
    return header;
}

void ReportRowMaker::EntryDigests(const digests::Digest& expected, const digests::Digest* found)
{
    m_expectedDigest = expected;
    m_actualDigest = found ? std::optional<digests::Digest>(*found) : std::nullopt;
}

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
    row.expectedDigest = std::exchange(m_expectedDigest, std::nullopt);
    row.actualDigest = std::exchange(m_actualDigest, std::nullopt);
    row.given = m_given;
    m_sink(std::move(row));
}

void ReportRowMaker::NotDownloaded(const ManifestEntry& entry)
{
    m_padded.reset();
    ReportRow row;
    row.kind = ReportRow::Kind::NotDownloaded;
    row.line = m_notes.BeforeEntry(m_onBadLine, m_onPadded);
    row.name = entry.name;
    m_padded.reset();
    m_expectedDigest.reset();
    m_actualDigest.reset();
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
    row.reason = LineFaultText(bad.fault, m_digestList);
    row.line = bad.line;
    m_sink(std::move(row));
}
