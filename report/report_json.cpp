#include "report/report_json.h"

#include "release/sfv_texts.h"

namespace {

const char* StatusName(const ReportRow& row)
{
    if (row.kind == ReportRow::Kind::NewFile)
        return "new";
    switch (row.verdict) {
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

Json FileJson(const ReportRow& row, bool sfv)
{
    const bool entry = row.kind == ReportRow::Kind::Entry;
    Json file = {{"name", JsonText(row.name)},
                 {"status", StatusName(row)},
                 {"expected", entry ? Json(row.expected) : Json()},
                 {"actual", row.HasActual() ? Json(row.actual) : Json()},
                 {"reason", entry && row.verdict == Verdict::Unreadable ? Json(JsonText(row.reason)) : Json()}};
    if (sfv)
        file["line"] = entry ? Json(row.line) : Json();
    return file;
}

} // namespace

Json VerifyJsonDocument(const ReportHeader& header, const std::vector<ReportRow>& rows, const VerifyCounts& counts,
                        bool newFilesLooked)
{
    Json manifest = {{"path", JsonText(header.path)}, {"version", JsonText(header.version)}, {"folder", JsonText(header.folder)}};
    if (header.sfv) {
        manifest["format"] = "sfv";
        manifest["encoding"] = EncodingName(header.encoding);
    }
    Json files = Json::array();
    Json malformed = Json::array();
    Json padded = Json::array();
    for (const ReportRow& row : rows) {
        if (row.kind == ReportRow::Kind::BadLine) {
            malformed.push_back({{"line", row.line}, {"text", JsonText(row.reason)}});
            continue;
        }
        if (row.padded)
            padded.push_back({{"line", row.padded->line},
                              {"written", JsonText(row.padded->written)},
                              {"used", JsonText(row.padded->used)}});
        files.push_back(FileJson(row, header.sfv));
    }
    Json summary = {{"matching", counts.matching},
                    {"changed", counts.changed},
                    {"missing", counts.missing},
                    {"unreadable", counts.unreadable},
                    {"new", newFilesLooked ? Json(counts.added) : Json()}};
    Json document = {{"manifest", manifest}, {"files", files}};
    if (header.sfv) {
        summary["malformed"] = counts.malformed;
        document["malformed"] = malformed;
        document["padded"] = padded;
    }
    document["summary"] = summary;
    document["verified"] = counts.AllMatch();
    return document;
}

Json ProblemJsonDocument(const CString& path, int line, const CString& reason)
{
    return {{"error", {{"path", JsonText(path)}, {"line", line > 0 ? Json(line) : Json()}, {"text", JsonText(reason)}}}};
}
