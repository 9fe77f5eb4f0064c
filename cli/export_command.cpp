#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "framework/message_text.h"
#include "release/release_manifest.h"
#include "release/sfv_texts.h"
#include "release/verify_problems.h"
#include "formats/sfv_writer.h"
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

// Why the name cannot be exported, as the message ends.
CString RefusalText(const sfv::WriteResult& written)
{
    switch (written.refusal) {
    case sfv::NameRefusal::LineBreak:
        return FormatText(IDS_SFV_REFUSED_LINE_BREAK);
    case sfv::NameRefusal::Unsafe:
        return FormatText(IDS_SFV_REFUSED_UNSAFE, {LineFaultText(written.fault)});
    case sfv::NameRefusal::Empty:
    case sfv::NameRefusal::None:
        break;
    }
    return FormatText(IDS_SFV_REFUSED_EMPTY);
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

// Writes `bytes` in place of `target`, whole or not at all (the old file
// stays when this fails). False, with the message in `failure`, when it
// cannot be done.
bool WriteInPlace(const CString& target, const std::string& bytes, CString& failure)
{
    try {
        AfxWriteFileInPlace(target, bytes.data(), bytes.size());
        return true;
    } catch (CException* error) {
        failure = FormatText(IDS_SFV_OUTPUT_NOT_WRITTEN, {target, FailureText(error)});
        error->Delete();
        return false;
    }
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
