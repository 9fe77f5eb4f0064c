#include "report/report_json.h"

#include "formats/digest_algorithm.h"
#include "release/sfv_texts.h"

#include <string>

namespace {

const char* StatusName(const ReportRow& row)
{
    if (row.kind == ReportRow::Kind::NewFile)
        return "new";
    if (row.kind == ReportRow::Kind::NotDownloaded)
        return "not-downloaded";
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

// A list's entry by its digest: the algorithm, and the digests whole.
void SetDigests(const ReportRow& row, Json& file)
{
    if (!row.expectedDigest)
        return;
    file["algorithm"] = std::string(digests::LowerName(row.expectedDigest->algorithm));
    file["expected"] = digests::HexText(*row.expectedDigest);
    file["actual"] = row.HasActual() && row.actualDigest ? Json(digests::HexText(*row.actualDigest)) : Json();
}

Json FileJson(const ReportRow& row, bool lines)
{
    const bool entry = row.kind == ReportRow::Kind::Entry;
    Json file = {{"name", JsonText(row.name)},
                 {"status", StatusName(row)},
                 {"expected", entry ? Json(row.expected) : Json()},
                 {"actual", row.HasActual() ? Json(row.actual) : Json()},
                 {"reason", entry && row.verdict == Verdict::Unreadable ? Json(JsonText(row.reason)) : Json()}};
    SetDigests(row, file);
    if (lines)
        file["line"] = entry ? Json(row.line) : Json();
    return file;
}

Json ManifestJson(const ReportHeader& header)
{
    Json manifest = {{"path", JsonText(header.path)}, {"version", JsonText(header.version)}, {"folder", JsonText(header.folder)}};
    switch (header.format) {
    case ReportHeader::Format::Sfv:
        manifest["format"] = "sfv";
        manifest["encoding"] = EncodingName(header.encoding);
        break;
    case ReportHeader::Format::DigestList:
    case ReportHeader::Format::GivenDigest: {
        const bool given = header.format == ReportHeader::Format::GivenDigest;
        manifest["format"] = given ? "digest" : "digest-list";
        manifest["algorithm"] = header.algorithmName.empty() ? Json() : Json(header.algorithmName);
        manifest["encoding"] = given ? Json() : Json(EncodingName(header.encoding));
        if (header.weak)
            manifest["weak"] = true;
        break;
    }
    case ReportHeader::Format::Manifest:
        break;
    }
    return manifest;
}

} // namespace

Json VerifyJsonDocument(const ReportHeader& header, const std::vector<ReportRow>& rows, const VerifyCounts& counts,
                        bool newFilesLooked, const ReportStamp* stamp)
{
    const Json manifest = ManifestJson(header);
    Json files = Json::array();
    Json malformed = Json::array();
    Json padded = Json::array();
    Json notDownloaded = Json::array();
    for (const ReportRow& row : rows) {
        if (row.kind == ReportRow::Kind::BadLine) {
            malformed.push_back({{"line", row.line}, {"text", JsonText(row.reason)}});
            continue;
        }
        if (row.kind == ReportRow::Kind::NotDownloaded) {
            notDownloaded.push_back({{"name", JsonText(row.name)}, {"line", row.line}});
            continue;
        }
        if (row.padded)
            padded.push_back({{"line", row.padded->line},
                              {"written", JsonText(row.padded->written)},
                              {"used", JsonText(row.padded->used)}});
        files.push_back(FileJson(row, header.HasLines()));
    }
    Json summary = {{"matching", counts.matching},
                    {"changed", counts.changed},
                    {"missing", counts.missing},
                    {"unreadable", counts.unreadable},
                    {"new", newFilesLooked ? Json(counts.added) : Json()}};
    Json document = Json::object();
    if (stamp)
        document["checked"] = StampJson(*stamp);
    document["manifest"] = manifest;
    document["files"] = files;
    if (header.HasLines()) {
        summary["malformed"] = counts.malformed;
        summary["not_downloaded"] = counts.notDownloaded;
        document["malformed"] = malformed;
        document["not_downloaded"] = notDownloaded;
        document["padded"] = padded;
    }
    document["summary"] = summary;
    document["verified"] = counts.AllMatch();
    return document;
}

Json StampJson(const ReportStamp& stamp)
{
    return {{"path", JsonText(stamp.path)},
            {"time", JsonText(stamp.time)},
            {"program", JsonText(stamp.program)},
            {"version", JsonText(stamp.version)}};
}

Json ProblemJsonDocument(const CString& path, int line, const CString& reason)
{
    return {{"error", {{"path", JsonText(path)}, {"line", line > 0 ? Json(line) : Json()}, {"text", JsonText(reason)}}}};
}
