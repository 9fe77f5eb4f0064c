#include "release/verify_problems.h"

#include "framework/exception_report.h"
#include "framework/message_text.h"
#include "release/archive_files.h"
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
    case ZipFault::BytesInFront:
        return IDS_ZIP_BYTES_IN_FRONT;
    case ZipFault::UnexplainedBytes:
        return IDS_ZIP_UNEXPLAINED_BYTES;
    case ZipFault::BytesBeforeEndRecords:
        return IDS_ZIP_BYTES_BEFORE_END_RECORDS;
    case ZipFault::EndRecordInComment:
        return IDS_ZIP_END_RECORD_IN_COMMENT;
    case ZipFault::Zip64EndApart:
        return IDS_ZIP_ZIP64_END_APART;
    case ZipFault::LocalHeaderInFront:
        return IDS_ZIP_LOCAL_HEADER_IN_FRONT;
    case ZipFault::StreamEndsEarly:
        return IDS_ZIP_STREAM_ENDS_EARLY;
    case ZipFault::UnsafeName:
        return IDS_ZIP_UNSAFE_NAME;
    case ZipFault::InconsistentMember: // worded by InconsistencyText
    case ZipFault::NotAnArchive:
    case ZipFault::None:
        break;
    }
    return IDS_ZIP_NOT_AN_ARCHIVE;
}

UINT MemberFaultTextId(MemberFault fault)
{
    switch (fault) {
    case MemberFault::LocalName:
        return IDS_INCONSISTENT_LOCAL_NAME;
    case MemberFault::LocalFlags:
        return IDS_INCONSISTENT_LOCAL_FLAGS;
    case MemberFault::LocalMethod:
        return IDS_INCONSISTENT_LOCAL_METHOD;
    case MemberFault::LocalCrc:
        return IDS_INCONSISTENT_LOCAL_CRC;
    case MemberFault::LocalPackedSize:
        return IDS_INCONSISTENT_LOCAL_PACKED_SIZE;
    case MemberFault::LocalSize:
        return IDS_INCONSISTENT_LOCAL_SIZE;
    case MemberFault::LocalExtraMalformed:
        return IDS_INCONSISTENT_LOCAL_EXTRA;
    case MemberFault::DescriptorMissing:
        return IDS_INCONSISTENT_DESCRIPTOR_MISSING;
    case MemberFault::DescriptorDiffers:
        return IDS_INCONSISTENT_DESCRIPTOR_DIFFERS;
    case MemberFault::LocalExtraRepeated:
        return IDS_INCONSISTENT_LOCAL_EXTRA_REPEATED;
    case MemberFault::CentralExtraRepeated:
        return IDS_INCONSISTENT_CENTRAL_EXTRA_REPEATED;
    case MemberFault::UnicodePathApart:
        return IDS_INCONSISTENT_UNICODE_PATH_APART;
    case MemberFault::UnicodePathDiffers:
        return IDS_INCONSISTENT_UNICODE_PATH_DIFFERS;
    case MemberFault::SignatureInStoredData:
        return IDS_INCONSISTENT_SIGNATURE_IN_STORED_DATA;
    case MemberFault::StoredDescriptorUnsigned:
        return IDS_INCONSISTENT_STORED_DESCRIPTOR_UNSIGNED;
    case MemberFault::ControlCharacter:
    case MemberFault::None:
        break;
    }
    return IDS_INCONSISTENT_CONTROL_CHARACTER;
}

// A member's name as the message shows it: a control character as the six
// characters \uXXXX (names hold no backslash: it reads as '/').
CString ShownMemberName(const std::wstring& name)
{
    std::wstring shown;
    for (wchar_t ch : name) {
        if (ch < 0x20 || ch == 0x7F) {
            static const wchar_t kHex[] = L"0123456789ABCDEF";
            shown += L"\\u00";
            shown += kHex[(ch >> 4) & 15];
            shown += kHex[ch & 15];
        } else {
            shown += ch;
        }
    }
    return CString(shown.c_str(), shown.size());
}

// The texts take what applies of: the offset at fault, or the member's name,
// then the offset or the reading of its name at fault.
CString RefusalReason(const ZipDirectory& directory)
{
    const CString offset = NumberText(directory.faultOffset);
    const CString member = ShownMemberName(directory.faultMember);
    switch (directory.fault) {
    case ZipFault::InconsistentMember:
        return FormatText(IDS_ZIP_INCONSISTENT, {FormatText(MemberFaultTextId(directory.memberFault), {member, offset})});
    case ZipFault::StreamEndsEarly:
        return FormatText(IDS_ZIP_STREAM_ENDS_EARLY, {member, offset});
    case ZipFault::UnsafeName:
        return FormatText(IDS_ZIP_UNSAFE_NAME, {member, ShownMemberName(directory.faultReading)});
    default:
        return FormatText(ZipFaultTextId(directory.fault), {offset});
    }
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
    case DamageKind::EndsEarly: // the archive is refused; named so where it is not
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

ManifestProblem ArchiveProblem(const CString& archivePath, const ZipDirectory& directory)
{
    const CString why = RefusalReason(directory);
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
    if (member->m_duplicate)
        return FormatText(IDS_MEMBER_DUPLICATE, {member->m_strPath});
    if (member->m_shared)
        return FormatText(IDS_MEMBER_NAME_SHARED, {member->m_strPath});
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
