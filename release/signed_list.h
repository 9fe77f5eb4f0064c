// The step that checks a list's signature before any listed file is read:
// where the signature lies (given with --signature; else beside the list:
// LIST.asc, LIST.sig, LIST.minisig, LIST.*.sig; for a folder or release
// ZIP beside its filecrc.txt, in the ZIP the member beside it), which keys
// count (--key files and the user's trusted keys; never a key that lies
// beside the list), and whether the list may be used.
#pragma once

#include "release/list_signature.h"
#include "release/release_manifest.h"

#include <optional>
#include <vector>

struct SignatureRequest {
    std::optional<CString> signatureFile; // --signature: this file, nothing looked for
    std::vector<CString> keyFiles;        // --key, as given
    bool required = false;                // --require-signature: unsigned is refused
    bool trustedKeys = true;              // the keys the user trusts count
};

// Checks the signatures of the list `release` has read from `path` (for a
// release ZIP, the archive's path). False, with
// `problem` telling why, when the list is refused: a signature that does
// not verify, one by a key that does not count, a --key that holds no key,
// or no signature where one is required. `verdict` says what was found
// (the first refused signature, else the last valid one).
bool CheckSignatureOfList(ReleaseManifest& release, const CString& path, const SignatureRequest& request,
                          SignatureVerdict& verdict, ManifestProblem& problem);
// Whether the key in `keyFile` alone made the signatures of the release at
// `path` (read as CheckRelease reads it): false, with `problem` telling
// why, when the list is unsigned or a signature is not valid by that key.
bool ListSignedByKey(const CString& path, const CString& keyFile, SignatureVerdict& verdict, ManifestProblem& problem);
