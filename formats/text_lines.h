// The lines of a small text file that a signature or key comes in, split as
// the tools that write them read them back. Plain C++.
#pragma once

#include <string_view>
#include <vector>

namespace signed_lists {

// `text` split at LF; a CR before it, and the last line's when there is no
// LF, dropped. A text ending in LF has no empty last line.
std::vector<std::string_view> SplitLines(std::string_view text);

// `text` without blanks, tabs, CRs and LFs at either end.
std::string_view Trimmed(std::string_view text);

bool StartsWith(std::string_view text, std::string_view prefix);

} // namespace signed_lists
