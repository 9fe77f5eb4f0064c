#include "cli/list_output.h"

#include "framework/file_replace.h"
#include "framework/message_text.h"
#include "release/sfv_texts.h"
#include "release/verify_problems.h"
#include "res/resource.h"

CString ShownName(const CString& name)
{
    CString shown = name;
    shown.Replace(L"\r", L"\\r");
    shown.Replace(L"\n", L"\\n");
    return shown;
}

CString RefusalText(const sfv::WriteResult& written)
{
    switch (written.refusal) {
    case sfv::NameRefusal::LineBreak:
        return FormatText(IDS_SFV_REFUSED_LINE_BREAK);
    case sfv::NameRefusal::HalfSurrogate:
        return FormatText(IDS_SFV_REFUSED_HALF_SURROGATE);
    case sfv::NameRefusal::Unsafe:
        return FormatText(IDS_SFV_REFUSED_UNSAFE, {LineFaultText(written.fault)});
    case sfv::NameRefusal::Empty:
    case sfv::NameRefusal::None:
        break;
    }
    return FormatText(IDS_SFV_REFUSED_EMPTY);
}

bool ListsFiles(const ParsedManifest& manifest, const CString& side, const CString& target, CString& refusal)
{
    if (!manifest.entries.empty())
        return true;
    refusal = FormatText(IDS_EXPORT_NO_FILES, {side, target});
    return false;
}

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
