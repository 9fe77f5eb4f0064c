#include "cli/commands.h"
#include "cli/list_output.h"

#include "cli/exit_codes.h"
#include "framework/message_text.h"
#include "release/release_manifest.h"
#include "release/verify_problems.h"
#include "formats/sfv_writer.h"
#include "release/path_units.h"
#include "framework/file.h"
#include "framework/file_replace.h"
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

CString ShownName(const CString& name)
{
    CString shown = name;
    shown.Replace(L"\r", L"\\r");
    shown.Replace(L"\n", L"\\n");
    return shown;
}

UINT RefusalTextId(sfv::NameRefusal refusal)
{
    switch (refusal) {
    case sfv::NameRefusal::LineBreak:
        return IDS_SFV_REFUSED_LINE_BREAK;
    case sfv::NameRefusal::CommentMark:
        return IDS_SFV_REFUSED_COMMENT_MARK;
    case sfv::NameRefusal::HalfSurrogate:
        return IDS_SFV_REFUSED_HALF_SURROGATE;
    case sfv::NameRefusal::Empty:
    case sfv::NameRefusal::None:
        break;
    }
    return IDS_SFV_REFUSED_EMPTY;
}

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

bool WriteInPlace(const CString& target, const std::string& bytes, CString& failure)
{
    const CString temporary = target + L"." + NumberText(::GetCurrentProcessId()) + L".tmp";
    CFile file;
    CFileException openError;
    if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &openError)) {
        failure = FormatText(IDS_SFV_OUTPUT_NOT_WRITTEN, {target, ErrorProblem(temporary, &openError).reason});
        return false;
    }
    try {
        if (!bytes.empty())
            file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.Close();
        AfxReplaceFile(temporary, target);
        return true;
    } catch (CException* error) {
        failure = FormatText(IDS_SFV_OUTPUT_NOT_WRITTEN, {target, ErrorProblem(target, error).reason});
        error->Delete();
    }
    if (file.IsOpen()) {
        try {
            file.Close();
        } catch (CException* error) {
            error->Delete();
        }
    }
    AfxRemoveFile(temporary);
    return false;
}

int RunExport(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err)
{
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
    const sfv::WriteResult list = WriteList(side);
    if (list.refusal != sfv::NameRefusal::None) {
        const CString& name = side.Manifest().entries[list.refusedEntry].name;
        err.WriteLine(FormatText(IDS_SFV_NAME_REFUSED, {side.Path(), ShownName(name), FormatText(RefusalTextId(list.refusal))}));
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
