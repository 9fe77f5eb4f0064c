#include "formats/openpgp_cleartext.h"

#include "formats/text_lines.h"

namespace openpgp {
namespace {

constexpr std::string_view kSignedMessage = "-----BEGIN PGP SIGNED MESSAGE-----";
constexpr std::string_view kSignature = "-----BEGIN PGP SIGNATURE-----";

// The lines of `text`, split at LF, each without its CR; the text after
// the last LF is a line of its own (empty when the text ends in LF).
std::vector<std::string_view> AllLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t at = 0;
    for (;;) {
        const size_t lf = text.find('\n', at);
        std::string_view line = text.substr(at, lf == std::string_view::npos ? std::string_view::npos : lf - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos)
            return lines;
        at = lf + 1;
    }
}

} // namespace

bool LooksLikeCleartext(std::string_view text)
{
    return signed_lists::StartsWith(signed_lists::Trimmed(text), kSignedMessage);
}

std::string CanonicalCleartext(std::string_view text)
{
    std::vector<std::string_view> lines = AllLines(text);
    if (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    std::string canonical;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            canonical += "\r\n";
        canonical += WithoutTrailingBlanks(lines[i]);
    }
    return canonical;
}

CleartextFault ReadCleartext(std::string_view text, Cleartext& cleartext)
{
    cleartext = Cleartext();
    const std::vector<std::string_view> lines = AllLines(text);
    size_t i = 0;
    while (i < lines.size() && WithoutTrailingBlanks(lines[i]).empty())
        ++i;
    if (i == lines.size() || WithoutTrailingBlanks(lines[i]) != kSignedMessage)
        return CleartextFault::NotCleartext;
    // "Hash: A, B" headers (others are refused, as RFC 9580 asks), then a blank line.
    for (++i;; ++i) {
        if (i == lines.size())
            return CleartextFault::BadHeaders;
        const std::string_view line = WithoutTrailingBlanks(lines[i]);
        if (line.empty())
            break;
        if (!signed_lists::StartsWith(line, "Hash: "))
            return CleartextFault::BadHeaders;
        std::string_view names = line.substr(6);
        while (!names.empty()) {
            const size_t comma = names.find(',');
            cleartext.hashes.emplace_back(signed_lists::Trimmed(names.substr(0, comma)));
            names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
        }
    }
    std::vector<std::string_view> body;
    cleartext.textLine = i + 1;
    for (++i;; ++i) {
        if (i == lines.size())
            return CleartextFault::NoSignature;
        std::string_view line = lines[i];
        if (WithoutTrailingBlanks(line) == kSignature)
            break;
        if (!line.empty() && line[0] == '-') {
            if (!signed_lists::StartsWith(line, "- "))
                return CleartextFault::BadHeaders; // an unescaped dash line is no text of the message
            line.remove_prefix(2);
        }
        body.push_back(line);
    }
    for (size_t k = 0; k < body.size(); ++k) {
        if (k > 0) {
            cleartext.text += '\n';
            cleartext.signedText += "\r\n";
        }
        cleartext.text += body[k];
        cleartext.signedText += WithoutTrailingBlanks(body[k]);
    }
    // The signature's armor, from its BEGIN line on.
    size_t offset = 0;
    for (size_t k = 0; k < i; ++k)
        offset = text.find('\n', offset) + 1;
    Armored armored;
    if (Dearmor(text.substr(offset), armored) != ArmorFault::None || armored.kind != "SIGNATURE")
        return CleartextFault::BadSignatureArmor;
    cleartext.signature = std::move(armored.data);
    return CleartextFault::None;
}

bool SignedTextLines(std::string_view bytes, std::string& lines)
{
    Cleartext cleartext;
    if (!LooksLikeCleartext(bytes) || ReadCleartext(bytes, cleartext) != CleartextFault::None)
        return false;
    lines.assign(cleartext.textLine, '\n');
    lines += cleartext.signedText;
    lines += "\r\n";
    return true;
}

} // namespace openpgp
