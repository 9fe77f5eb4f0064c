// A list's signature as both front ends tell it: its line (who signed, or
// that the list is unsigned, or why it was refused), the verdict of a
// signed list, and its JSON object.
#pragma once

#include "release/list_signature.h"
#include "release/verify.h"
#include "report/json.h"

// 签名有效：… for a valid signature; 清单未签名; for a refused list, the
// reason.
CString SignatureLine(const SignatureVerdict& verdict);
// Whether the line is news to the console's reader: a signature found and
// the list used (a refusal is told by its message alone, an unsigned list
// by saying nothing, as before signatures were checked).
bool SignatureLineShown(const SignatureVerdict& verdict);
// 校验通过（签名有效）！ where the signature is valid and every file
// matches; else VerdictLine's.
CString SignedVerdictLine(const VerifyCounts& counts, const SignatureVerdict* verdict);
// {"status", "format", "signer", "fingerprint", "created", "file"}; null
// when the list was refused before its signature was looked at.
Json SignatureJson(const SignatureVerdict* verdict);
