#include "release/sfv_texts.h"

#include "framework/message_text.h"
#include "formats/ansi_decoder.h"
#include "res/resource.h"

#include <string>

CString LineFaultText(sfv::LineFault fault, bool digestList)
{
    switch (fault) {
    case sfv::LineFault::NotDecodable:
        return FormatText(IDS_SFV_FAULT_NOT_DECODABLE);
    case sfv::LineFault::NameEmpty:
        return FormatText(IDS_SFV_FAULT_NAME_EMPTY);
    case sfv::LineFault::NameAbsolute:
        return FormatText(IDS_SFV_FAULT_NAME_ABSOLUTE);
    case sfv::LineFault::NameDrive:
        return FormatText(IDS_SFV_FAULT_NAME_DRIVE);
    case sfv::LineFault::NameParent:
        return FormatText(IDS_SFV_FAULT_NAME_PARENT);
    case sfv::LineFault::NameEmptyComponent:
        return FormatText(IDS_SFV_FAULT_NAME_EMPTY_COMPONENT);
    case sfv::LineFault::NameInvalidCharacter:
        return FormatText(IDS_SFV_FAULT_NAME_INVALID_CHARACTER);
    case sfv::LineFault::NameDevice:
        return FormatText(IDS_SFV_FAULT_NAME_DEVICE);
    case sfv::LineFault::DigestLength:
        return FormatText(IDS_DIGEST_FAULT_LENGTH);
    case sfv::LineFault::BadEscape:
        return FormatText(IDS_DIGEST_FAULT_ESCAPE);
    case sfv::LineFault::OtherAlgorithm:
        return FormatText(IDS_DIGEST_FAULT_OTHER_ALGORITHM);
    case sfv::LineFault::CutShort:
        return FormatText(IDS_DIGEST_FAULT_CUT_SHORT);
    case sfv::LineFault::UnknownAlgorithm:
        return FormatText(IDS_DIGEST_FAULT_ALGORITHM);
    case sfv::LineFault::NotAnEntry:
        break;
    }
    return FormatText(digestList ? IDS_DIGEST_FAULT_NOT_AN_ENTRY : IDS_SFV_FAULT_NOT_AN_ENTRY);
}

CString EncodingText(sfv::Encoding encoding)
{
    switch (encoding) {
    case sfv::Encoding::Utf8Bom:
        return FormatText(IDS_SFV_ENCODING_UTF8_BOM);
    case sfv::Encoding::Utf16LeBom:
        return FormatText(IDS_SFV_ENCODING_UTF16LE);
    case sfv::Encoding::Utf16BeBom:
        return FormatText(IDS_SFV_ENCODING_UTF16BE);
    case sfv::Encoding::Ansi:
        return FormatText(IDS_SFV_ENCODING_ANSI, {NumberText(sfv::AnsiCodePage())});
    case sfv::Encoding::Utf8:
        break;
    }
    return FormatText(IDS_SFV_ENCODING_UTF8);
}

std::string EncodingName(sfv::Encoding encoding)
{
    switch (encoding) {
    case sfv::Encoding::Utf8Bom:
        return "utf-8-bom";
    case sfv::Encoding::Utf16LeBom:
        return "utf-16le";
    case sfv::Encoding::Utf16BeBom:
        return "utf-16be";
    case sfv::Encoding::Ansi:
        return "cp" + std::to_string(sfv::AnsiCodePage());
    case sfv::Encoding::Utf8:
        break;
    }
    return "utf-8";
}

ManifestProblem BadLineProblem(const CString& path, const sfv::BadLine& badLine, bool digestList)
{
    const CString reason = LineFaultText(badLine.fault, digestList);
    return ManifestProblem{path, badLine.line, reason,
                           FormatText(digestList ? IDS_DIGEST_FAULT_AT_LINE : IDS_SFV_FAULT_AT_LINE,
                                      {path, NumberText(static_cast<unsigned>(badLine.line)), reason})};
}
