// What certutil -hashfile FILE [ALGORITHM] prints, saved (> list.txt, >>
// for several files): per file a line "SHA256 hash of FILE:", the digest
// in lower-case hex on the next line, then "CertUtil: -hashfile command
// completed successfully."; FILE as it was given (a name, a relative or an
// absolute path). Windows 7's certutil wrote "SHA1 hash of file FILE:" and
// a blank between each pair of hex digits. In the console's code page, CR
// LF line ends. A "CertUtil:" line of a command that failed is told as a
// line that is no entry. English output only. Plain C++.
#pragma once

#include "formats/published_rows.h"

namespace published {

// The rows when `lines` hold such output (the first line that is not blank
// is a "… hash of …:" line); false when they do not.
bool ReadCertUtilOutput(const std::vector<Line>& lines, Rows& rows);

} // namespace published
