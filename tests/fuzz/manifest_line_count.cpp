/*
 * Walks the text in steps of two bytes, so that a CR LF pair counts only where it lies on whole
 * UTF-16 units.
 */
#include "manifest_line_count.h"

namespace {

bool HasByteOrderMark(const std::string& bytes)
{
    return bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
}

} // namespace

int LinesOf(const std::string& bytes)
{
    if (!HasByteOrderMark(bytes))
        return 1;
    int lines = 0;
    size_t afterLastEnd = 2;
    for (size_t at = 2; at + 4 <= bytes.size(); at += 2)
        if (bytes.compare(at, 4, std::string("\r\0\n\0", 4)) == 0) {
            ++lines;
            afterLastEnd = at + 4;
            // Together with the loop's own step this passes the whole pair.
            at += 2;
        }
    if (afterLastEnd < bytes.size() || lines == 0)
        ++lines;
    return lines;
}
