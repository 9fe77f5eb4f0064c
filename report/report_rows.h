// A verification as its report tells it, the same for the console and the
// window: a header (which manifest, which version or SFV file), then one row
// per finding in the report's order (each listed file's verdict, a new
// file, an SFV line that is no entry), then the counts.
#pragma once

#include "release/sfv_manifest.h"
#include "release/verify.h"
#include "report/sfv_notes.h"

#include <cstdint>
#include <functional>
#include <optional>

// What the report says first.
struct ReportHeader {
    CString path;    // the manifest's own path (an SFV file's path)
    CString version; // empty for an SFV file
    CString folder;  // the manifest's folder line; an SFV file's folder in full
    bool sfv = false;
    sfv::Encoding encoding = sfv::Encoding::Utf8; // an SFV file's
};

struct ReportRow {
    enum class Kind {
        Entry,   // a listed file and its verdict
        NewFile, // a file of the kind looked for that the manifest does not list
        BadLine, // a line of an SFV file that is no entry
    };
    Kind kind = Kind::Entry;
    Verdict verdict = Verdict::Matching; // Entry
    CString name;                        // Entry, NewFile
    uint32_t expected = 0;               // Entry: the listed CRC-32
    uint32_t actual = 0;                 // Entry: the CRC-32 found (Matching, Changed)
    CString reason;                      // Entry, Unreadable: why; BadLine: what is wrong with it
    int line = 0;                        // an SFV file's line; 0 when there is none
    // An SFV entry found only without the blanks that pad its name.
    std::optional<SfvPaddedName> padded;

    bool HasActual() const { return kind == Kind::Entry && (verdict == Verdict::Matching || verdict == Verdict::Changed); }
    // A row that needs the reader's attention: anything but a matching file.
    bool IsProblem() const { return !(kind == Kind::Entry && verdict == Verdict::Matching); }
};

// Turns a verification's findings into rows, in the report's order: an SFV
// file's lines that are no entry among the entries, by their line.
class ReportRowMaker {
public:
    using Sink = std::function<void(ReportRow&&)>;
    explicit ReportRowMaker(Sink sink) : m_sink(std::move(sink)) {}

    // An SFV file is checked: its notes go among the rows.
    void StartSfv(const SfvManifest& list) { m_notes.Start(list); }
    bool IsSfv() const { return m_notes.Started(); }

    void Entry(const ManifestEntry& entry, Verdict verdict, uint32_t actual, CException* failure);
    void NewFile(const wchar_t* name);
    // The rows not handed out yet: the SFV file's last bad lines.
    void End();

private:
    void BadLine(const sfv::BadLine& bad);

    Sink m_sink;
    SfvNotes m_notes;
    std::optional<SfvPaddedName> m_padded;
    const SfvNotes::BadLineVisit m_onBadLine = [this](const sfv::BadLine& bad) { BadLine(bad); };
    const SfvNotes::PaddedVisit m_onPadded = [this](const SfvPaddedName& padded) { m_padded = padded; };
};
