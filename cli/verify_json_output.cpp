#include "cli/verify_output.h"

#include "release/digest_texts.h"
#include "cli/json_document.h"
#include "release/sfv_texts.h"
#include "release/verify_problems.h"

#include <utility>

namespace {

const char* StatusName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Matching:
        return "matching";
    case Verdict::Changed:
        return "changed";
    case Verdict::Missing:
        return "missing";
    case Verdict::Unreadable:
        break;
    }
    return "unreadable";
}

class JsonOutput : public VerifyOutput {
public:
    JsonOutput(ConsoleWriter& out, ProgressLine& progress) : VerifyOutput(progress), m_out(out) {}

    void Refused(const ManifestProblem& problem) override { WriteProblemJson(m_out, problem); }

    void Begin(const CString& path, const ParsedManifest& manifest) override
    {
        m_manifest = {{"path", JsonText(path)}, {"version", JsonText(manifest.version)}, {"folder", JsonText(manifest.folder)}};
        m_files = Json::array();
    }

    void BeginSfv(const CString& path, const CString& folder, const SfvManifest& list) override
    {
        m_sfvNotes.Start(list);
        m_manifest = {{"path", JsonText(path)},
                      {"version", ""},
                      {"folder", JsonText(folder)},
                      {"format", "sfv"},
                      {"encoding", EncodingName(list.encoding)}};
        m_files = Json::array();
        m_malformed = Json::array();
        m_padded = Json::array();
    }

    void BeginDigests(const CString& path, const CString& folder, const DigestManifest& list, bool given) override
    {
        if (!given)
            m_sfvNotes.Start(list.list);
        m_digestList = !given;
        const std::optional<digests::Algorithm> algorithm = list.Algorithm();
        // A CRC-32 given on the command line: no digest.
        const Json algorithmName = algorithm ? Json(std::string(digests::LowerName(*algorithm)))
                                   : list.digests.empty() ? Json("crc32")
                                                          : Json();
        m_manifest = {{"path", JsonText(path)},
                      {"version", ""},
                      {"folder", JsonText(folder)},
                      {"format", given ? "digest" : "digest-list"},
                      {"algorithm", algorithmName},
                      {"encoding", given ? Json() : Json(EncodingName(list.list.encoding))}};
        m_files = Json::array();
        m_malformed = Json::array();
        m_padded = Json::array();
    }

    void OnEntry(const ManifestEntry& entry, Verdict verdict, uint32_t actual, CException* failure) override
    {
        const int line = m_sfvNotes.BeforeEntry(m_noteBadLine, m_notePadded);
        const bool found = verdict == Verdict::Matching || verdict == Verdict::Changed;
        Json file = {{"name", JsonText(entry.name)},
                     {"status", StatusName(verdict)},
                     {"expected", entry.checksum},
                     {"actual", found ? Json(actual) : Json()},
                     {"reason", verdict == Verdict::Unreadable ? Json(JsonText(FailureText(failure))) : Json()}};
        if (const std::optional<digests::Digest> expected = std::exchange(m_expectedDigest, std::nullopt)) {
            file["algorithm"] = std::string(digests::LowerName(expected->algorithm));
            file["expected"] = digests::HexText(*expected);
            file["actual"] = found && m_foundDigest ? Json(digests::HexText(*m_foundDigest)) : Json();
        }
        if (m_sfvNotes.Started())
            file["line"] = line;
        m_files.push_back(std::move(file));
    }

    void OnNewFile(const wchar_t* name) override
    {
        Json file = {{"name", JsonText(CString(name))}, {"status", "new"}, {"expected", nullptr}, {"actual", nullptr}, {"reason", nullptr}};
        if (m_sfvNotes.Started())
            file["line"] = nullptr;
        m_files.push_back(std::move(file));
    }

    void End(const VerifyCounts& counts, bool newFilesLooked) override
    {
        m_progress.Finish();
        Json summary = {{"matching", counts.matching},
                        {"changed", counts.changed},
                        {"missing", counts.missing},
                        {"unreadable", counts.unreadable},
                        {"new", newFilesLooked ? Json(counts.added) : Json()}};
        Json document = {{"manifest", m_manifest}, {"files", m_files}};
        if (m_sfvNotes.Started()) {
            m_sfvNotes.Rest(m_noteBadLine, m_notePadded);
            summary["malformed"] = counts.malformed;
            document["malformed"] = m_malformed;
            document["padded"] = m_padded;
        }
        document["summary"] = summary;
        document["verified"] = counts.AllMatch();
        WriteJson(m_out, document);
    }

private:
    ConsoleWriter& m_out;
    bool m_digestList = false;
    Json m_manifest;
    Json m_files;
    Json m_malformed;
    Json m_padded;
    const SfvNotes::BadLineVisit m_noteBadLine = [this](const sfv::BadLine& bad) {
        m_malformed.push_back({{"line", bad.line}, {"text", JsonText(LineFaultText(bad.fault, m_digestList))}});
    };
    const SfvNotes::PaddedVisit m_notePadded = [this](const SfvPaddedName& padded) {
        m_padded.push_back({{"line", padded.line}, {"written", JsonText(padded.written)}, {"used", JsonText(padded.used)}});
    };
};

} // namespace

void WriteProblemJson(ConsoleWriter& out, const ManifestProblem& problem)
{
    WriteJson(out, {{"error",
                     {{"path", JsonText(problem.path)},
                      {"line", problem.line > 0 ? Json(problem.line) : Json()},
                      {"text", JsonText(problem.reason)}}}});
}

std::unique_ptr<VerifyOutput> MakeJsonOutput(ConsoleWriter& out, ProgressLine& progress)
{
    return std::make_unique<JsonOutput>(out, progress);
}
