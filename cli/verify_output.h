// How filecrc verify tells what it found: as text lines, one per finding
// as the check goes, or as one JSON document at the end. Both keep the
// progress line informed.
#pragma once

#include "cli/console_writer.h"
#include "cli/progress_line.h"
#include "cli/sfv_notes.h"
#include "release/digest_manifest.h"
#include "release/verify.h"
#include "release/verify_problems.h"

#include <memory>
#include <optional>

class VerifyOutput : public VerifyReport {
public:
    explicit VerifyOutput(ProgressLine& progress) : m_progress(progress) {}

    virtual void Refused(const ManifestProblem& problem) = 0;
    // The manifest is read; the check begins.
    virtual void Begin(const CString& path, const ParsedManifest& manifest) = 0;
    // In Begin's place for an SFV file: the files it lists lie in `folder`;
    // its lines that are no entry and its padded names are told among the
    // entries, in its line order.
    virtual void BeginSfv(const CString& path, const CString& folder, const SfvManifest& list) = 0;
    // In Begin's place for a digest list, as for an SFV file; `given` for a
    // file checked against a digest given on the command line (`path` the file).
    virtual void BeginDigests(const CString& path, const CString& folder, const DigestManifest& list, bool given) = 0;
    // The check is done; `newFilesLooked` when new files were looked for.
    virtual void End(const VerifyCounts& counts, bool newFilesLooked) = 0;

    void OnStart(size_t files, uint64_t bytes) override { m_progress.Begin(files, bytes); }
    void OnChecking(const ManifestEntry& entry, uint64_t size) override { m_progress.FileStarted(entry.name, size); }
    void OnBytesOfAllChecked(uint64_t bytes) override { m_progress.AllProgress(bytes); }
    void OnEntryDigests(const digests::Digest& expected, const digests::Digest* found) override
    {
        m_expectedDigest = expected;
        m_foundDigest = found ? std::optional<digests::Digest>(*found) : std::nullopt;
    }

protected:
    ProgressLine& m_progress;
    SfvNotes m_sfvNotes;
    // The digests of the entry told next, for a digest list.
    std::optional<digests::Digest> m_expectedDigest;
    std::optional<digests::Digest> m_foundDigest;
};

// The text lines; with `quiet`, none for a matching file.
std::unique_ptr<VerifyOutput> MakeTextOutput(ConsoleWriter& out, ConsoleWriter& err, ProgressLine& progress, bool quiet);
// One JSON document on standard output.
std::unique_ptr<VerifyOutput> MakeJsonOutput(ConsoleWriter& out, ProgressLine& progress);
// A manifest that cannot be used, as the one JSON document of a report.
void WriteProblemJson(ConsoleWriter& out, const ManifestProblem& problem);
