// OpenPGP's readers: the first byte picks what the rest is read as, a key
// file (formats/openpgp_key: armored or binary, a transferable public key)
// or a signature file (a cleartext signed message, armor or bare packets,
// each signature packet read). A cleartext message's signed text is its
// text as read, canonicalised: CR LF line ends, no trailing blanks; a key's
// hashed form is its body behind the header of its version.
#include "formats/openpgp_cleartext.h"
#include "formats/openpgp_key.h"
#include "property.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string CheckCleartext(std::string_view text)
{
    openpgp::Cleartext cleartext;
    if (openpgp::ReadCleartext(text, cleartext) != openpgp::CleartextFault::None)
        return {};
    if (openpgp::CanonicalCleartext(cleartext.text + "\n") != cleartext.signedText)
        return "the signed text is not the message's text canonicalised";
    const std::string& signedText = cleartext.signedText;
    for (size_t at = 0; at < signedText.size(); ++at) {
        if (signedText[at] == '\n' && (at == 0 || signedText[at - 1] != '\r'))
            return "a line end in the signed text is not CR LF";
        if (signedText[at] == '\n' && at > 1 && (signedText[at - 2] == ' ' || signedText[at - 2] == '\t'))
            return "a line of the signed text keeps a trailing blank";
    }
    return {};
}

void ReadSignatures(std::string_view text)
{
    openpgp::Bytes bytes;
    openpgp::Armored armored;
    if (openpgp::LooksArmored(text) && openpgp::Dearmor(text, armored) == openpgp::ArmorFault::None)
        bytes = armored.data;
    else
        bytes.assign(text.begin(), text.end());
    std::vector<openpgp::Packet> packets;
    if (!openpgp::ReadPackets(bytes, packets))
        return;
    for (const openpgp::Packet& packet : packets) {
        openpgp::Signature signature;
        if (openpgp::ReadSignature(packet.body, signature) == openpgp::SignatureFault::None && !signature.embedded.empty())
            openpgp::ReadSignature(signature.embedded, signature);
    }
}

std::string CheckKey(std::string_view text)
{
    openpgp::Certificate certificate;
    if (openpgp::ReadCertificate(text, certificate) != openpgp::KeyFault::None)
        return {};
    const openpgp::KeyPacket& key = certificate.primary;
    const size_t header = key.version == 6 ? 5 : 3;
    const openpgp::Bytes form = key.HashedForm();
    if (form.size() != key.body.size() + header || !std::equal(key.body.begin(), key.body.end(), form.begin() + header))
        return "the key's hashed form is not its body behind its header";
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        RequireHolds(CheckKey(text));
    } else {
        RequireHolds(CheckCleartext(text));
        ReadSignatures(text);
    }
    return 0;
}
