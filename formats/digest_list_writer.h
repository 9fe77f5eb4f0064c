// Writing digest lists in coreutils' form, which sha256sum, shasum and
// RHash read: "digest␠␠name" per line, lower-case hex, LF line ends, UTF-8
// without a byte order mark; with `tagged`, the BSD form "SHA256 (name) =
// digest". A name holding "\" is written escaped, on a line that begins
// with "\". Every name the reader takes (formats/file_names) is written so
// that it reads back as itself. Plain C++.
#pragma once

#include "formats/digest_algorithm.h"
#include "formats/sfv_writer.h"

#include <string>
#include <string_view>
#include <vector>

namespace digests {

struct ListEntry {
    std::u16string_view name; // "/" between folders
    Digest digest;
};

// The list, in the entries' order; refused at the first name that no line
// can carry, for the reason sfv::RefusalOf gives (a line break; a name the
// reader refuses, as every list's reader does), or one holding half of a
// surrogate pair (UTF-8 cannot carry it). Raises only std::bad_alloc.
sfv::WriteResult WriteDigestList(const std::vector<ListEntry>& entries, bool tagged);

} // namespace digests
