// Writing digest lists in coreutils' form, which sha256sum, shasum and
// RHash read: "digest␠␠name" per line, lower-case hex, LF line ends, UTF-8
// without a byte order mark; with `tagged`, the BSD form "SHA256 (name) =
// digest". A name holding "\" or a line feed is written escaped, on a line
// that begins with "\". Plain C++.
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
// can carry: an empty one, one holding a carriage return (the readers drop
// one at a line's end, and not all of them read an escape for it), or half
// of a surrogate pair (UTF-8 cannot carry it). Raises only std::bad_alloc.
sfv::WriteResult WriteDigestList(const std::vector<ListEntry>& entries, bool tagged);

} // namespace digests
