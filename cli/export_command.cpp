#include "cli/commands.h"
#include "cli/digest_export.h"
#include "cli/list_output.h"
#include "cli/sidecar_export.h"

#include "cli/exit_codes.h"
#include "framework/message_text.h"
#include "release/release_manifest.h"
#include "release/verify_problems.h"
#include "formats/sfv_writer.h"
#include "release/path_units.h"
#include "res/resource.h"

#include <cwchar>
#include <new>
#include <string_view>

namespace {

bool EndsWithSfv(const CString& path)
{
    const int length = path.GetLength();
    return length >= 4 && _wcsicmp(path.GetString() + length - 4, L".sfv") == 0;
}

} // namespace

namespace {

sfv::WriteResult WriteList(const ReleaseManifest& side)
{
    const ParsedManifest& manifest = side.Manifest();
    const CString comment = FormatText(IDS_SFV_EXPORT_COMMENT, {manifest.version, FileNameOf(side.Path())});
    try {
        std::vector<sfv::ExportEntry> entries;
        entries.reserve(manifest.entries.size());
        for (const ManifestEntry& entry : manifest.entries)
            entries.push_back({Units(entry.name), entry.checksum});
        return sfv::WriteSfv(Units(comment), entries);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

} // namespace

int RunExport(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err)
{
    // X.zip to X.zip.sha256: the archive's own digest, not its members'.
    if (const std::optional<digests::Algorithm> algorithm = ArchiveSidecarAlgorithm(line.folder, line.newSide))
        return RunSidecarExport(line, *algorithm, out, err);
    if (IsDigestListName(line.newSide))
        return RunDigestExport(line, out, err);
    if (!EndsWithSfv(line.newSide)) {
        err.WriteLine(FormatText(IDS_CLI_EXPORT_KIND, {line.newSide}));
        err.WriteLine(FormatText(IDS_CLI_SEE_HELP));
        return kExitUsage;
    }
    if (line.fileType || line.tag || line.threads) {
        err.WriteLine(FormatText(IDS_CLI_SFV_NO_DIGEST_OPTIONS));
        err.WriteLine(FormatText(IDS_CLI_SEE_HELP));
        return kExitUsage;
    }
    // The side is read as diff reads it, and never a listed file.
    ReleaseManifest side;
    ManifestProblem problem;
    if (!side.Read(line.folder, true, problem) || !side.EveryLineRead(problem)) {
        err.WriteLine(problem.message);
        return kExitManifestUnusable;
    }
    CString refusal;
    if (!ListsFiles(side.Manifest(), side.Path(), line.newSide, refusal)) {
        err.WriteLine(refusal);
        return kExitManifestUnusable;
    }
    const sfv::WriteResult list = WriteList(side);
    if (list.refusal != sfv::NameRefusal::None) {
        const CString& name = side.Manifest().entries[list.refusedEntry].name;
        err.WriteLine(FormatText(IDS_SFV_NAME_REFUSED, {side.Path(), ShownName(name), RefusalText(list)}));
        return kExitManifestUnusable;
    }
    CString failure;
    if (!WriteInPlace(line.newSide, list.bytes, failure)) {
        err.WriteLine(failure);
        return kExitManifestUnusable;
    }
    out.WriteLine(FormatText(IDS_SFV_EXPORTED, {NumberText(side.Manifest().entries.size()), line.newSide}));
    return kExitSuccess;
}
