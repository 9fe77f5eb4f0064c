#include "cli/verify_problems.h"

#include "cli/message_text.h"
#include "framework/exception_report.h"
#include "manifest/archive_files.h"
#include "res/resource.h"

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

UINT ZipFaultTextId(ZipFault fault)
{
    switch (fault) {
    case ZipFault::CutShort:
        return IDS_ZIP_CUT_SHORT;
    case ZipFault::DataAfterArchive:
        return IDS_ZIP_DATA_AFTER;
    case ZipFault::DirectoryOutsideFile:
        return IDS_ZIP_DIRECTORY_OUTSIDE;
    case ZipFault::BadDirectoryEntry:
        return IDS_ZIP_BAD_DIRECTORY_ENTRY;
    case ZipFault::MembersOverlap:
        return IDS_ZIP_MEMBERS_OVERLAP;
    case ZipFault::BadLocalHeader:
        return IDS_ZIP_BAD_LOCAL_HEADER;
    case ZipFault::ImpossibleCount:
        return IDS_ZIP_IMPOSSIBLE_COUNT;
    case ZipFault::BadZip64Records:
        return IDS_ZIP_BAD_ZIP64;
    case ZipFault::MultiDisk:
        return IDS_ZIP_MULTI_DISK;
    case ZipFault::NotAnArchive:
    case ZipFault::None:
        break;
    }
    return IDS_ZIP_NOT_AN_ARCHIVE;
}

UINT DamageTextId(DamageKind damage)
{
    switch (damage) {
    case DamageKind::CrcDiffers:
        return IDS_MEMBER_CRC_DIFFERS;
    case DamageKind::TooShort:
        return IDS_MEMBER_TOO_SHORT;
    case DamageKind::TooLong:
        return IDS_MEMBER_TOO_LONG;
    case DamageKind::BadData:
    case DamageKind::None:
        break;
    }
    return IDS_MEMBER_BAD_DATA;
}

} // namespace

ManifestProblem FaultProblem(const CString& path, const ParsedManifest& manifest)
{
    ManifestProblem problem{path, manifest.faultLine, FormatText(FaultTextId(manifest.fault)), CString()};
    problem.message = problem.line <= 0
                          ? FormatText(IDS_MANIFEST_FAULT, {path, problem.reason})
                          : FormatText(IDS_MANIFEST_FAULT_AT_LINE, {path, NumberText(static_cast<unsigned>(problem.line)), problem.reason});
    return problem;
}

ManifestProblem ErrorProblem(const CString& path, CException* error)
{
    const CString text = FailureText(error);
    return ManifestProblem{path, 0, text, text};
}

ManifestProblem ArchiveProblem(const CString& archivePath, ZipFault fault)
{
    const CString why = FormatText(ZipFaultTextId(fault));
    return ManifestProblem{archivePath, 0, why, FormatText(IDS_ZIP_REFUSED, {archivePath, why})};
}

ManifestProblem TextProblem(const CString& path, UINT textId, std::initializer_list<CString> arguments)
{
    const CString text = FormatText(textId, arguments);
    return ManifestProblem{path, 0, text, text};
}

CString FailureText(CException* failure)
{
    auto* member = dynamic_cast<CMemberException*>(failure);
    if (!member)
        return ExceptionReportText(failure);
    switch (member->m_check.state) {
    case MemberState::Encrypted:
        return FormatText(IDS_MEMBER_ENCRYPTED, {member->m_strPath});
    case MemberState::UnsupportedMethod:
        return FormatText(IDS_MEMBER_METHOD, {member->m_strPath, NumberText(member->m_method)});
    case MemberState::Damaged:
    case MemberState::Intact:
        break;
    }
    return FormatText(DamageTextId(member->m_check.damage), {member->m_strPath});
}
