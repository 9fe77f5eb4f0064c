// A verification as its report tells it, the same for the console and the
// window: a header (which manifest, which version, SFV file or digest list),
// then one row per finding in the report's order (each listed file's
// verdict, a new file, a list's line that is no entry), then the counts.
#pragma once

#include "formats/digest_algorithm.h"
#include "release/digest_manifest.h"
#include "release/sfv_manifest.h"
#include "release/verify.h"
#include "report/sfv_notes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What the report says first.
struct ReportHeader {
    enum class Format {
        Manifest,    // a filecrc.txt
        Sfv,         // an SFV file
        DigestList,  // a digest list (SHA256SUMS, app.zip.sha256 ...)
        GivenDigest, // one file against a digest given on the command line
    };
    CString path;    // the manifest's own path (a list's path; the one file's)
    CString version; // empty but for a manifest
    CString folder;  // the manifest's folder line; a list's folder in full
    Format format = Format::Manifest;
    sfv::Encoding encoding = sfv::Encoding::Utf8; // a list's
    // A digest list's algorithms as its header line names them ("SHA-256",
    // "MD5、SHA-1"; "CRC-32" for a given CRC-32), and the one the JSON
    // report names ("sha256", "crc32"; empty when they differ).
    CString algorithms;
    std::string algorithmName;
    // Some of the digests are MD5 or SHA-1: they show a file damaged, not
    // a file made to match on purpose.
    bool weak = false;

    // A list whose lines that are no entry, and padded names, are told among
    // the rows: an SFV file or a digest list.
    bool HasLines() const { return format == Format::Sfv || format == Format::DigestList; }
};

struct ReportRow {
    enum class Kind {
        Entry,   // a listed file and its verdict
        NewFile, // a file of the kind looked for that the manifest does not list
        BadLine, // a line of an SFV file or a digest list that is no entry
        // a listed file the folder does not hold, where the list lets it be
        // (one of several a download page offers): no line of its own
        NotDownloaded,
    };
    Kind kind = Kind::Entry;
    Verdict verdict = Verdict::Matching; // Entry
    CString name;                        // Entry, NewFile
    uint32_t expected = 0;               // Entry: the listed CRC-32
    uint32_t actual = 0;                 // Entry: the CRC-32 found (Matching, Changed)
    CString reason;                      // Entry, Unreadable: why; BadLine: what is wrong with it
    int line = 0;                        // a list's line; 0 when there is none
    // An SFV entry found only without the blanks that pad its name.
    std::optional<SfvPaddedName> padded;
    // A digest list's entry: the digest it lists, and the one found now
    // (none when the file was not read whole).
    std::optional<digests::Digest> expectedDigest;
    std::optional<digests::Digest> actualDigest;
    // An entry checked against a digest given for it (not a list's): its
    // CRC-32 is shown as it was given, in hex.
    bool given = false;

    bool HasActual() const { return kind == Kind::Entry && (verdict == Verdict::Matching || verdict == Verdict::Changed); }
    // A row that needs the reader's attention: anything but a matching file.
    bool IsProblem() const
    {
        return !(kind == Kind::NotDownloaded || (kind == Kind::Entry && verdict == Verdict::Matching));
    }
};

// Turns a verification's findings into rows, in the report's order: an SFV
// file's or a digest list's lines that are no entry among the entries, by
// their line.
class ReportRowMaker {
public:
    using Sink = std::function<void(ReportRow&&)>;
    explicit ReportRowMaker(Sink sink) : m_sink(std::move(sink)) {}

    // The verification begins, as ReleaseCheckReport's calls say; each gives
    // the report's header. A list's notes go among the rows.
    ReportHeader Begin(const CString& path, const ParsedManifest& manifest);
    ReportHeader BeginSfv(const CString& path, const CString& folder, const SfvManifest& list);
    ReportHeader BeginDigests(const CString& path, const CString& folder, const DigestManifest& list, bool given);

    // The digests of the entry that comes next.
    void EntryDigests(const digests::Digest& expected, const digests::Digest* found);
    void Entry(const ManifestEntry& entry, Verdict verdict, uint32_t actual, CException* failure);
    void NewFile(const wchar_t* name);
    void NotDownloaded(const ManifestEntry& entry);
    // The rows not handed out yet: a list's last bad lines.
    void End();

private:
    void BadLine(const sfv::BadLine& bad);

    Sink m_sink;
    SfvNotes m_notes;
    bool m_digestList = false;
    bool m_given = false;
    std::optional<SfvPaddedName> m_padded;
    std::optional<digests::Digest> m_expectedDigest;
    std::optional<digests::Digest> m_actualDigest;
    const SfvNotes::BadLineVisit m_onBadLine = [this](const sfv::BadLine& bad) { BadLine(bad); };
    const SfvNotes::PaddedVisit m_onPadded = [this](const SfvPaddedName& padded) { m_padded = padded; };
};
