#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "cli/message_text.h"
#include "framework/exception_report.h"
#include "manifest/verify.h"
#include "res/resource.h"

#include <string>

namespace {

CString Number(unsigned long long value)
{
    return CString(std::to_wstring(value).c_str());
}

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

CString FaultReport(const CString& folder, const ParsedManifest& manifest)
{
    const CString path = folder + L"\\filecrc.txt";
    const CString why = FormatText(FaultTextId(manifest.fault));
    if (manifest.faultLine <= 0)
        return FormatText(IDS_MANIFEST_FAULT, {path, why});
    return FormatText(IDS_MANIFEST_FAULT_AT_LINE, {path, Number(static_cast<unsigned>(manifest.faultLine)), why});
}

// One line per finding, as the verification goes.
class ConsoleReport : public VerifyReport {
public:
    explicit ConsoleReport(ConsoleWriter& out) : m_out(out) {}

    void OnEntry(const ManifestEntry& entry, Verdict verdict, uint32_t actual, CException* failure) override
    {
        switch (verdict) {
        case Verdict::Matching:
            m_out.WriteLine(FormatText(IDS_VERIFY_MATCHING, {entry.name}));
            break;
        case Verdict::Changed:
            m_out.WriteLine(FormatText(IDS_VERIFY_CHANGED, {entry.name, Number(entry.checksum), Number(actual)}));
            break;
        case Verdict::Missing:
            m_out.WriteLine(FormatText(IDS_VERIFY_MISSING, {entry.name}));
            break;
        case Verdict::Unreadable:
            m_out.WriteLine(FormatText(IDS_VERIFY_UNREADABLE, {entry.name, ExceptionReportText(failure)}));
            break;
        }
    }

    void OnNewFile(const wchar_t* name) override { m_out.WriteLine(FormatText(IDS_VERIFY_NEW, {name})); }

private:
    ConsoleWriter& m_out;
};

CString Summary(const VerifyCounts& counts, bool newFilesLooked)
{
    CString summary = FormatText(IDS_VERIFY_SUMMARY, {Number(counts.matching), Number(counts.changed),
                                                      Number(counts.missing), Number(counts.unreadable)});
    if (newFilesLooked)
        summary += FormatText(IDS_VERIFY_SUMMARY_NEW, {Number(counts.added)});
    return summary;
}

} // namespace

int RunVerify(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err)
{
    ParsedManifest manifest;
    VerifyCounts counts;
    try {
        CFileException openError;
        if (!ReadManifestFile(line.folder, manifest, openError)) {
            err.WriteLine(ExceptionReportText(&openError));
            return kExitManifestUnusable;
        }
        if (manifest.fault != ManifestFault::None) {
            err.WriteLine(FaultReport(line.folder, manifest));
            return kExitManifestUnusable;
        }
        out.WriteLine(FormatText(IDS_VERIFY_VERSION, {manifest.version}));
        ConsoleReport report(out);
        counts = VerifyFolder(line.folder, manifest, line.fileType, report);
    } catch (CException* error) {
        err.WriteLine(ExceptionReportText(error));
        error->Delete();
        return kExitManifestUnusable;
    }
    out.WriteLine(Summary(counts, line.fileType.has_value()));
    out.WriteLine(FormatText(counts.AllMatch() ? IDS_VERIFY_PASSED : IDS_VERIFY_FAILED));
    return counts.AllMatch() ? kExitSuccess : kExitNotVerified;
}
