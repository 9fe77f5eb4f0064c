#include "cli/verify_output.h"

#include "cli/json_document.h"
#include "cli/verify_problems.h"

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

    void OnEntry(const ManifestEntry& entry, Verdict verdict, uint32_t actual, CException* failure) override
    {
        const bool found = verdict == Verdict::Matching || verdict == Verdict::Changed;
        m_files.push_back({{"name", JsonText(entry.name)},
                           {"status", StatusName(verdict)},
                           {"expected", entry.checksum},
                           {"actual", found ? Json(actual) : Json()},
                           {"reason", verdict == Verdict::Unreadable ? Json(JsonText(FailureText(failure))) : Json()}});
    }

    void OnNewFile(const wchar_t* name) override
    {
        m_files.push_back(
            {{"name", JsonText(CString(name))}, {"status", "new"}, {"expected", nullptr}, {"actual", nullptr}, {"reason", nullptr}});
    }

    void End(const VerifyCounts& counts, bool newFilesLooked) override
    {
        m_progress.Finish();
        WriteJson(m_out, {{"manifest", m_manifest},
                          {"files", m_files},
                          {"summary",
                           {{"matching", counts.matching},
                            {"changed", counts.changed},
                            {"missing", counts.missing},
                            {"unreadable", counts.unreadable},
                            {"new", newFilesLooked ? Json(counts.added) : Json()}}},
                          {"verified", counts.AllMatch()}});
    }

private:
    ConsoleWriter& m_out;
    Json m_manifest;
    Json m_files;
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
