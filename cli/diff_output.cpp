#include "cli/diff_output.h"

#include "release/digest_texts.h"
#include "cli/json_document.h"
#include "framework/message_text.h"
#include "res/resource.h"

namespace {

CString ValueText(const ManifestEntry& entry, const DigestNumbers* digests)
{
    return digests ? DigestShown((*digests)[entry.checksum]) : NumberText(entry.checksum);
}

CString LineOf(const DiffEntry& entry, const DigestNumbers* digests)
{
    switch (entry.status) {
    case DiffStatus::Same:
        return FormatText(IDS_DIFF_SAME, {entry.Name()});
    case DiffStatus::Changed:
        return FormatText(IDS_DIFF_CHANGED, {entry.Name(), ValueText(*entry.before, digests), ValueText(*entry.after, digests)});
    case DiffStatus::Added:
        return FormatText(IDS_DIFF_ADDED, {entry.Name()});
    case DiffStatus::Removed:
        break;
    }
    return FormatText(IDS_DIFF_REMOVED, {entry.Name()});
}

const char* StatusName(DiffStatus status)
{
    switch (status) {
    case DiffStatus::Same:
        return "same";
    case DiffStatus::Changed:
        return "changed";
    case DiffStatus::Added:
        return "added";
    case DiffStatus::Removed:
        break;
    }
    return "removed";
}

Json ChecksumOf(const ManifestEntry* entry, const DigestNumbers* digests)
{
    if (!entry)
        return Json();
    return digests ? Json(digests::HexText((*digests)[entry->checksum])) : Json(entry->checksum);
}

Json SideOf(const ReleaseManifest& side, const DigestNumbers* digests)
{
    Json object = {{"path", JsonText(side.Path())}, {"version", JsonText(side.Manifest().version)}};
    if (digests && side.Digests().Algorithm())
        object["algorithm"] = std::string(digests::LowerName(*side.Digests().Algorithm()));
    return object;
}

} // namespace

void WriteDiffText(ConsoleWriter& out, const ReleaseManifest& before, const ReleaseManifest& after,
                   const ManifestDiff& diff, bool quiet, const DigestNumbers* digests)
{
    out.WriteLine(FormatText(IDS_DIFF_VERSIONS, {before.Manifest().version, after.Manifest().version}));
    for (const DiffEntry& entry : diff.entries)
        if (!quiet || entry.status != DiffStatus::Same)
            out.WriteLine(LineOf(entry, digests));
    const DiffCounts& counts = diff.counts;
    out.WriteLine(FormatText(IDS_DIFF_SUMMARY, {NumberText(counts.same), NumberText(counts.changed),
                                                NumberText(counts.added), NumberText(counts.removed)}));
}

void WriteDiffJson(ConsoleWriter& out, const ReleaseManifest& before, const ReleaseManifest& after,
                   const ManifestDiff& diff, const DigestNumbers* digests)
{
    Json files = Json::array();
    for (const DiffEntry& entry : diff.entries)
        files.push_back({{"name", JsonText(entry.Name())},
                         {"status", StatusName(entry.status)},
                         {"old", ChecksumOf(entry.before, digests)},
                         {"new", ChecksumOf(entry.after, digests)}});
    const DiffCounts& counts = diff.counts;
    WriteJson(out, {{"old", SideOf(before, digests)},
                    {"new", SideOf(after, digests)},
                    {"files", std::move(files)},
                    {"summary",
                     {{"same", counts.same}, {"changed", counts.changed}, {"added", counts.added}, {"removed", counts.removed}}}});
}
