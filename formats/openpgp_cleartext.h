// OpenPGP's cleartext signature framework (RFC 4880 section 7, RFC 9580
// section 7): "-----BEGIN PGP SIGNED MESSAGE-----", "Hash:" headers, a
// blank line, the dash-escaped text, then an armored signature. Plain C++.
#pragma once

#include "formats/openpgp_armor.h"

#include <string>
#include <string_view>
#include <vector>

namespace openpgp {

enum class CleartextFault { None, NotCleartext, BadHeaders, NoSignature, BadSignatureArmor };

struct Cleartext {
    std::string text;      // the message as written, dash-escaping undone, LF line ends, no last line end
    std::string signedText; // what its signatures are made over: each line without trailing blanks and tabs, joined by CR LF
    std::vector<std::string> hashes; // the "Hash:" headers' names
    Bytes signature;         // the armored signature's packets
    size_t textLine = 0;     // the line of the file (counted from 0) that the text begins on
};

bool LooksLikeCleartext(std::string_view text);
CleartextFault ReadCleartext(std::string_view text, Cleartext& cleartext);

// A cleartext-signed list as its signatures sign it: the text's lines
// without trailing blanks and tabs, each ended by CR LF and on its line of
// the file (the lines before the text left blank, so that a line's number
// is the file's). False, with `lines` untouched, when `bytes` is no
// cleartext message that reads whole.
bool SignedTextLines(std::string_view bytes, std::string& lines);

// A text as a cleartext signature signs it: lines (split at LF, a CR before
// it dropped) without trailing blanks and tabs, joined by CR LF, the line
// end after the last line not part of it.
std::string CanonicalCleartext(std::string_view text);

} // namespace openpgp
