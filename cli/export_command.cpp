#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "framework/message_text.h"
#include "release/release_manifest.h"
#include "release/verify_problems.h"
#include "formats/sfv_writer.h"
#include "framework/file.h"
#include "framework/file_replace.h"
#include "res/resource.h"

#include <new>
#include <string_view>

namespace {

std::u16string_view Units(const CString& text)
{
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.GetString()), static_cast<size_t>(text.GetLength()));
}

// The last component of a path: the manifest's own file name.
CString FileNameOf(const CString& path)
{
    const std::wstring& text = path.Str();
    const size_t slash = text.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : CString(text.c_str() + slash + 1);
}

// A name as a message shows it: its line breaks as \r and \n.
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

// Writes `bytes` to a file beside `target` and puts it in the target's
// place only once it is whole: a failure leaves the target as it was.
// False, with the message in `failure`, when it cannot be done.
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

} // namespace

int RunExport(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err)
{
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
