#include "cli/diff_output.h"

#include "cli/json_document.h"
#include "framework/message_text.h"
#include "res/resource.h"

namespace {

CString LineOf(const DiffEntry& entry)
{
    switch (entry.status) {
    case DiffStatus::Same:
        return FormatText(IDS_DIFF_SAME, {entry.Name()});
    case DiffStatus::Changed:
        return FormatText(IDS_DIFF_CHANGED, {entry.Name(), NumberText(entry.before->checksum), NumberText(entry.after->checksum)});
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

Json ChecksumOf(const ManifestEntry* entry)
{
    return entry ? Json(entry->checksum) : Json();
}

Json SideOf(const ReleaseManifest& side)
{
    return {{"path", JsonText(side.Path())}, {"version", JsonText(side.Manifest().version)}};
}

} // namespace

void WriteDiffText(ConsoleWriter& out, const ReleaseManifest& before, const ReleaseManifest& after,
                   const ManifestDiff& diff, bool quiet)
{
    out.WriteLine(FormatText(IDS_DIFF_VERSIONS, {before.Manifest().version, after.Manifest().version}));
    for (const DiffEntry& entry : diff.entries)
        if (!quiet || entry.status != DiffStatus::Same)
            out.WriteLine(LineOf(entry));
    const DiffCounts& counts = diff.counts;
    out.WriteLine(FormatText(IDS_DIFF_SUMMARY, {NumberText(counts.same), NumberText(counts.changed),
                                                NumberText(counts.added), NumberText(counts.removed)}));
}

void WriteDiffJson(ConsoleWriter& out, const ReleaseManifest& before, const ReleaseManifest& after,
                   const ManifestDiff& diff)
{
    Json files = Json::array();
    for (const DiffEntry& entry : diff.entries)
        files.push_back({{"name", JsonText(entry.Name())},
                         {"status", StatusName(entry.status)},
                         {"old", ChecksumOf(entry.before)},
                         {"new", ChecksumOf(entry.after)}});
    const DiffCounts& counts = diff.counts;
    WriteJson(out, {{"old", SideOf(before)},
                    {"new", SideOf(after)},
                    {"files", std::move(files)},
                    {"summary",
                     {{"same", counts.same}, {"changed", counts.changed}, {"added", counts.added}, {"removed", counts.removed}}}});
}
