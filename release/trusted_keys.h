// The keys the user has chosen to trust, kept for the current user under
// %APPDATA%\Quillfen\trusted-keys, one file a key (its bytes as the
// publisher gave them). Nothing is trusted for lying beside a list or in a
// release: only what the user added here or names with --key counts.
#pragma once

#include "release/public_key.h"

#include <string>
#include <vector>

struct TrustedKey {
    PublicKey key;
    CString file; // where it is kept
};

// Reads the key file `file` the user names: its bytes and the key they
// hold. False, with `error` the message to show, when it cannot be opened
// or holds no key.
bool ReadKeyFile(const CString& file, std::string& bytes, PublicKey& key, CString& error);
// The folder the keys are kept in (not made here).
CString TrustedKeysFolder();
// Every key kept there that can still be read, in the folder's order by
// name; a file that holds no key is passed over.
std::vector<TrustedKey> ReadTrustedKeys();
// Keeps `bytes` (one key, already read as `key`) in the folder, made if
// need be. Raises CFileException* when it cannot be written.
CString KeepTrustedKey(const PublicKey& key, const std::string& bytes);
// Removes the kept key whose fingerprint is `fingerprint` (hex digits in
// either case); false when none is kept.
bool RemoveTrustedKey(const CString& fingerprint, PublicKey& removed);
