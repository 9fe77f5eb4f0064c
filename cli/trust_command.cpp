// filecrc trust: the keys the current user trusts to sign lists (release/
// trusted_keys), added from a key file only on the user's word, listed,
// removed by fingerprint.
#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "framework/message_text.h"
#include "release/trusted_keys.h"
#include "res/resource.h"

namespace {

CString Described(const PublicKey& key)
{
    return FormatText(IDS_TRUST_LISTED, {key.fingerprint, FormatName(key.format), key.name});
}

int AddKey(const CString& file, ConsoleWriter& out, ConsoleWriter& err)
{
    std::string bytes;
    PublicKey key;
    CString error;
    if (!ReadKeyFile(file, bytes, key, error)) {
        err.WriteLine(error);
        return kExitManifestUnusable;
    }
    const CString kept = KeepTrustedKey(key, bytes);
    out.WriteLine(FormatText(IDS_TRUST_ADDED, {FormatName(key.format), key.fingerprint, key.name, kept}));
    return kExitSuccess;
}

} // namespace

int RunTrust(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err)
{
    if (line.trustList) {
        const std::vector<TrustedKey> keys = ReadTrustedKeys();
        if (keys.empty())
            out.WriteLine(FormatText(IDS_TRUST_NONE));
        for (const TrustedKey& trusted : keys)
            out.WriteLine(Described(trusted.key));
        return kExitSuccess;
    }
    if (line.trustRemove) {
        PublicKey removed;
        if (!RemoveTrustedKey(*line.trustRemove, removed)) {
            err.WriteLine(FormatText(IDS_TRUST_NOT_FOUND, {*line.trustRemove}));
            return kExitNotVerified;
        }
        out.WriteLine(FormatText(IDS_TRUST_REMOVED, {removed.fingerprint, removed.name}));
        return kExitSuccess;
    }
    return AddKey(line.folder, out, err);
}
