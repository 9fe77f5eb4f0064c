// A digest list (SHA256SUMS, app.zip.sha256, release.md5 ...) taken as a
// manifest, as an SFV file is: its entries in its order with their digests
// and lines, names that lead into subfolders among them, the lines that are
// no entry and the encoding the file was read in.
#pragma once

#include "formats/digest_algorithm.h"
#include "release/sfv_manifest.h"

#include <optional>
#include <vector>

struct DigestManifest {
    // The entries, lines, bad lines and encoding, as an SFV file's (no name
    // is padded); the entries' checksums stay 0: what is checked is each
    // one's digest.
    SfvManifest list;
    std::vector<digests::Digest> digests; // each entry's

    // The one algorithm of every entry; none when they differ or there is no entry.
    std::optional<digests::Algorithm> Algorithm() const;
};

// Whether a file of this name is read as a digest list: ".md5", ".sha1",
// ".sha256", ".sha384", ".sha512", or MD5SUMS, SHA1SUMS, SHA256SUMS,
// SHA384SUMS, SHA512SUMS, in any case.
bool IsDigestListName(const CString& path);
// Whether the file at `path`, whatever its name, begins as a list that
// Windows' own tools save (PowerShell's Get-FileHash table or CSV, certutil
// -hashfile's output). False when it cannot be read: it is read as before.
bool IsPublishedDigestList(const CString& path);

// The entries of the digest list `fileName` (its name, without folders)
// whose bytes these are. Raises CMemoryException* when memory runs out.
DigestManifest ParseDigestManifest(const void* bytes, size_t count, const CString& fileName);
// Opens the digest list at `path`, reads it whole and parses it. False, with
// the cause and path in `openError`, when it cannot be opened; raises
// CFileException* when it cannot be read.
bool ReadDigestManifest(const CString& path, DigestManifest& list, CFileException& openError);
