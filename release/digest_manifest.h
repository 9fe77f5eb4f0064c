// A digest list (SHA256SUMS, app.zip.sha256, release.md5 ...) taken as a
// manifest, as an SFV file is: its entries in its order with their digests
// and lines, names that lead into subfolders among them, the lines that are
// no entry and the encoding the file was read in.
#pragma once

#include "formats/digest_algorithm.h"
#include "formats/digest_list_reader.h"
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

// Whether a file of this name names a digest list (as export's output
// does): ".md5", ".sha1", ".sha256", ".sha384", ".sha512", or MD5SUMS,
// SHA1SUMS, SHA256SUMS, SHA384SUMS, SHA512SUMS, in any case. A list read is
// taken for one by its bytes first (formats/list_reading).
bool IsDigestListName(const CString& path);

// The digest list the reader read, as a manifest. Raises CMemoryException*
// when memory runs out.
DigestManifest DigestManifestOf(digests::ReadResult read);
