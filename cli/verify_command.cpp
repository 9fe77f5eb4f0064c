#include "cli/commands.h"
#include "cli/verify_output.h"

#include "cli/exit_codes.h"
#include "cli/message_text.h"
#include "framework/exception_report.h"
#include "manifest/verify.h"
#include "res/resource.h"

#include <string>

namespace {

UINT FaultTextId(ManifestFault fault)
{
    switch (fault) {
    case ManifestFault::TooLarge:
        return IDS_FAULT_TOO_LARGE;
    case ManifestFault::NoByteOrderMark:
        return IDS_FAULT_NO_BYTE_ORDER_MARK;
    case ManifestFault::OddByteCount:
        return IDS_FAULT_ODD_BYTE_COUNT;
    case ManifestFault::VersionLineMissing:
        return IDS_FAULT_VERSION_LINE_MISSING;
    case ManifestFault::VersionEmpty:
        return IDS_FAULT_VERSION_EMPTY;
    case ManifestFault::VersionLineMisplaced:
        return IDS_FAULT_VERSION_LINE_MISPLACED;
    case ManifestFault::EntryWithoutSeparator:
        return IDS_FAULT_ENTRY_WITHOUT_SEPARATOR;
    case ManifestFault::ChecksumInvalid:
        return IDS_FAULT_CHECKSUM_INVALID;
    case ManifestFault::NameEmpty:
        return IDS_FAULT_NAME_EMPTY;
    case ManifestFault::NameTooLong:
        return IDS_FAULT_NAME_TOO_LONG;
    case ManifestFault::NameUnsafe:
        return IDS_FAULT_NAME_UNSAFE;
    case ManifestFault::FolderEmpty:
        return IDS_FAULT_FOLDER_EMPTY;
    case ManifestFault::ContentAfterFolderLine:
        return IDS_FAULT_CONTENT_AFTER_FOLDER_LINE;
    case ManifestFault::LineUnterminated:
        return IDS_FAULT_LINE_UNTERMINATED;
    case ManifestFault::FolderLineMissing:
    case ManifestFault::None:
        break;
    }
    return IDS_FAULT_FOLDER_LINE_MISSING;
}

ManifestProblem FaultProblem(const CString& path, const ParsedManifest& manifest)
{
    ManifestProblem problem{path, manifest.faultLine, FormatText(FaultTextId(manifest.fault)), CString()};
    problem.message = problem.line <= 0 ? FormatText(IDS_MANIFEST_FAULT, {path, problem.reason})
                                        : FormatText(IDS_MANIFEST_FAULT_AT_LINE, {path, NumberText(static_cast<unsigned>(problem.line)), problem.reason});
    return problem;
}

// A manifest that could not be opened or read: the error's own text.
ManifestProblem ErrorProblem(const CString& path, CException* error)
{
    const CString text = ExceptionReportText(error);
    return ManifestProblem{path, 0, text, text};
}

} // namespace

int RunVerify(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err)
{
    ProgressLine progress(err, line.progress.value_or(err.IsConsole()));
    const std::unique_ptr<VerifyOutput> output =
        line.json ? MakeJsonOutput(out, progress) : MakeTextOutput(out, err, progress, line.quiet);
    const CString path = line.folder + L"\\filecrc.txt";
    ParsedManifest manifest;
    VerifyCounts counts;
    try {
        CFileException openError;
        if (!ReadManifestFile(line.folder, manifest, openError)) {
            output->Refused(ErrorProblem(path, &openError));
            return kExitManifestUnusable;
        }
        if (manifest.fault != ManifestFault::None) {
            output->Refused(FaultProblem(path, manifest));
            return kExitManifestUnusable;
        }
        output->Begin(path, manifest);
        counts = VerifyFolder(line.folder, manifest, line.fileType, *output);
    } catch (CException* error) {
        progress.Finish();
        output->Refused(ErrorProblem(path, error));
        error->Delete();
        return kExitManifestUnusable;
    }
    output->End(counts, line.fileType.has_value());
    return counts.AllMatch() ? kExitSuccess : kExitNotVerified;
}
