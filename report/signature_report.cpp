#include "report/signature_report.h"

#include "framework/message_text.h"
#include "report/json_text.h"
#include "report/report_text.h"
#include "res/resource.h"

namespace {

const char* StatusName(SignatureStatus status)
{
    switch (status) {
    case SignatureStatus::Valid:
        return "valid";
    case SignatureStatus::Invalid:
        return "invalid";
    case SignatureStatus::Untrusted:
        return "untrusted";
    case SignatureStatus::Unsigned:
        break;
    }
    return "unsigned";
}

Json TextOrNull(const CString& text)
{
    if (text.IsEmpty())
        return Json();
    return JsonText(text);
}

} // namespace

CString SignatureLine(const SignatureVerdict& verdict)
{
    switch (verdict.status) {
    case SignatureStatus::Valid:
        return FormatText(IDS_SIGNATURE_VALID, {FormatName(*verdict.format), verdict.signer, verdict.fingerprint});
    case SignatureStatus::Untrusted:
        return FormatText(IDS_SIGNATURE_UNTRUSTED, {verdict.file, verdict.reason});
    case SignatureStatus::Invalid:
        return FormatText(IDS_SIGNATURE_INVALID, {verdict.file, verdict.reason});
    case SignatureStatus::Unsigned:
        break;
    }
    return FormatText(IDS_SIGNATURE_UNSIGNED);
}

bool SignatureLineShown(const SignatureVerdict& verdict)
{
    return verdict.status == SignatureStatus::Valid;
}

CString SignedVerdictLine(const VerifyCounts& counts, const SignatureVerdict* verdict)
{
    if (verdict && verdict->status == SignatureStatus::Valid && counts.AllMatch())
        return FormatText(IDS_VERIFY_PASSED_SIGNED);
    return VerdictLine(counts);
}

Json SignatureJson(const SignatureVerdict* verdict)
{
    if (!verdict)
        return Json();
    Json signature;
    signature["status"] = StatusName(verdict->status);
    signature["format"] = verdict->format ? Json(JsonText(CString(FormatName(*verdict->format)))) : Json();
    signature["signer"] = TextOrNull(verdict->signer);
    signature["fingerprint"] = TextOrNull(verdict->fingerprint);
    signature["created"] = TextOrNull(verdict->created);
    signature["file"] = TextOrNull(verdict->file);
    return signature;
}
