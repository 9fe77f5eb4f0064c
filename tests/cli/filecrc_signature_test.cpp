// Signed lists: filecrc verify over lists signed by the real tools
// (minisign, ssh-keygen -Y sign, openssl as cosign signs), each held against
// the tool's own verifier on the same bytes: passed exactly where the
// verifier accepts and the key counts (--key, filecrc trust), refused with
// exit 2 before any file is read where the list was changed, another key
// signed, the namespace is not "file", or a signature is required and
// there is none; the signature's JSON object; a folder's and a release
// ZIP's filecrc.txt signed beside it.
#include "signed_list_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

const std::wstring kPassedSigned = L"校验通过（签名有效）！";

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

TEST_F(SignedLists, MinisignSignaturesPassExactlyWhereMinisignAcceptsThemAndTheKeyIsGiven)
{
    ASSERT_TRUE(Host(L"minisign -G -W -p ../keys/mk.pub -s ../keys/mk.key && minisign -G -W -p ../keys/other.pub -s "
                     L"../keys/other.key"))
        << "minisign is needed";
    // minisign prints its key id in upper case without leading zeros;
    // filecrc in lower case, all 16 digits.
    const std::string pub = ReadFileBytes(Key(L"mk.pub"));
    const size_t idStart = pub.find("key ") + 4;
    std::string printed = pub.substr(idStart, pub.find_first_of("\r\n", idStart) - idStart);
    printed.insert(0, 16 - std::min<size_t>(printed.size(), 16), '0');
    const std::wstring keyId = Lower(Widened(printed));
    for (const wchar_t* form : {L"", L" -l"}) {
        SCOPED_TRACE(form);
        ASSERT_TRUE(Host(L"sha256sum app.zip core.zip > SHA256SUMS && minisign -S" + std::wstring(form) +
                         L" -s ../keys/mk.key -m SHA256SUMS -t 'release 1.0 发布'"));
        EXPECT_EQ(HostStatus(L"minisign -Vm SHA256SUMS -p ../keys/mk.pub"), 0);
        const ToolRun valid = Verify({L"--key", Key(L"mk.pub")});
        EXPECT_EQ(valid.exitCode, 0u) << valid.out << valid.err;
        EXPECT_EQ(FirstLine(valid.out), L"签名有效：minisign 签名，签名者 release 1.0 发布，密钥 " + keyId);
        EXPECT_NE(valid.out.find(L"[一致] core.zip\r\n"), std::wstring::npos) << valid.out;
        EXPECT_EQ(valid.out.substr(valid.out.size() - kPassedSigned.size() - 2), kPassedSigned + L"\r\n");

        // Without its key the list is refused, naming the key id; so with another key.
        for (const std::vector<std::wstring>& options :
             {std::vector<std::wstring>{}, std::vector<std::wstring>{L"--key", Key(L"other.pub")}}) {
            const ToolRun untrusted = Verify(options);
            EXPECT_EQ(untrusted.exitCode, 2u);
            EXPECT_EQ(untrusted.out, L"");
            EXPECT_NE(untrusted.err.find(keyId), std::wstring::npos) << untrusted.err;
        }
        EXPECT_NE(HostStatus(L"minisign -Vm SHA256SUMS -p ../keys/other.pub"), 0);
    }
    // The trusted comment changed: minisign refuses it, and so does filecrc.
    ASSERT_TRUE(Host(L"sed -i 's/^trusted comment: .*/trusted comment: release 9.9/' SHA256SUMS.minisig"));
    EXPECT_NE(HostStatus(L"minisign -Vm SHA256SUMS -p ../keys/mk.pub"), 0);
    const ToolRun comment = Verify({L"--key", Key(L"mk.pub")});
    EXPECT_EQ(comment.exitCode, 2u);
    EXPECT_NE(comment.err.find(L"可信注释"), std::wstring::npos) << comment.err;
    // The list changed after signing.
    ASSERT_TRUE(Host(L"minisign -S -s ../keys/mk.key -m SHA256SUMS -t 'release 1.0'"));
    ASSERT_NO_FATAL_FAILURE(Tamper());
    EXPECT_NE(HostStatus(L"minisign -Vm SHA256SUMS -p ../keys/mk.pub"), 0);
    const ToolRun tampered = Verify({L"--key", Key(L"mk.pub")});
    EXPECT_EQ(tampered.exitCode, 2u);
    EXPECT_EQ(tampered.out, L"");
    EXPECT_NE(tampered.err.find(L"签名与清单的内容不符"), std::wstring::npos) << tampered.err;
}

TEST_F(SignedLists, SshSignaturesOfEveryKeyTypePassWhereSshKeygenVerifiesThem)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* keygen;
    };
    const Case cases[] = {
        {L"ed25519", L"-t ed25519"},
        {L"p256", L"-t ecdsa -b 256"},
        {L"p384", L"-t ecdsa -b 384"},
        {L"rsa", L"-t rsa -b 2048"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring key = std::wstring(L"../keys/") + c.name;
        ASSERT_TRUE(Host(L"sha256sum app.zip core.zip > SHA256SUMS && rm -f SHA256SUMS.sig && ssh-keygen -q " +
                         std::wstring(c.keygen) + L" -N '' -C 'builder@example' -f " + key +
                         L" && ssh-keygen -q -Y sign -f " + key + L" -n file SHA256SUMS && echo \"release@example $(cat " +
                         key + L".pub)\" > " + key + L".allowed && ssh-keygen -l -f " + key +
                         L".pub | cut -d' ' -f2 > " + key + L".fingerprint"))
            << "ssh-keygen is needed";
        const std::wstring fingerprint = Widened(ReadFileBytes(Key(std::wstring(c.name) + L".fingerprint")));
        const std::wstring verifyCommand = L"ssh-keygen -Y verify -f " + key + L".allowed -I release@example -n file -s "
                                                                            L"SHA256SUMS.sig < SHA256SUMS";
        EXPECT_EQ(HostStatus(verifyCommand), 0);
        // A .pub line names the signer by its comment, an allowed_signers line by its principals.
        const ToolRun pub = Verify({L"--key", Key(std::wstring(c.name) + L".pub")});
        EXPECT_EQ(pub.exitCode, 0u) << pub.out << pub.err;
        EXPECT_EQ(FirstLine(pub.out) + L"\n",
                  L"签名有效：ssh 签名，签名者 builder@example，密钥 " + fingerprint);
        const ToolRun allowed = Verify({L"--key", Key(std::wstring(c.name) + L".allowed")});
        EXPECT_EQ(allowed.exitCode, 0u) << allowed.err;
        EXPECT_EQ(FirstLine(allowed.out) + L"\n",
                  L"签名有效：ssh 签名，签名者 release@example，密钥 " + fingerprint);
        // Not trusted: refused with the key's fingerprint.
        const ToolRun untrusted = Verify({});
        EXPECT_EQ(untrusted.exitCode, 2u);
        EXPECT_NE(untrusted.err.find(fingerprint.substr(0, fingerprint.size() - 1)), std::wstring::npos) << untrusted.err;
        ASSERT_NO_FATAL_FAILURE(Tamper());
        EXPECT_NE(HostStatus(verifyCommand), 0);
        const ToolRun tampered = Verify({L"--key", Key(std::wstring(c.name) + L".pub")});
        EXPECT_EQ(tampered.exitCode, 2u);
        EXPECT_NE(tampered.err.find(L"签名与清单的内容不符"), std::wstring::npos) << tampered.err;
    }
    // Signed for another namespace: ssh-keygen refuses it for files, and so does filecrc.
    ASSERT_TRUE(Host(L"sha256sum app.zip core.zip > SHA256SUMS && rm -f SHA256SUMS.sig && "
                     L"ssh-keygen -q -Y sign -f ../keys/ed25519 -n git SHA256SUMS"));
    EXPECT_NE(HostStatus(L"ssh-keygen -Y verify -f ../keys/ed25519.allowed -I release@example -n file -s "
                         L"SHA256SUMS.sig < SHA256SUMS"),
              0);
    const ToolRun space = Verify({L"--key", Key(L"ed25519.pub")});
    EXPECT_EQ(space.exitCode, 2u);
    EXPECT_NE(space.err.find(L"命名空间是“git”"), std::wstring::npos) << space.err;
}

TEST_F(SignedLists, CosignKeyedSignaturesPassWhereOpensslVerifiesThem)
{
    ASSERT_TRUE(Host(L"openssl ecparam -genkey -name prime256v1 -noout -out ../keys/cosign.key && "
                     L"openssl ec -in ../keys/cosign.key -pubout -out ../keys/cosign.pub 2>/dev/null && "
                     L"openssl ecparam -genkey -name prime256v1 -noout -out ../keys/other.key && "
                     L"openssl ec -in ../keys/other.key -pubout -out ../keys/other.pub 2>/dev/null && "
                     L"openssl pkey -pubin -in ../keys/cosign.pub -outform DER | sha256sum | cut -c1-64 > ../keys/cosign.id && "
                     L"openssl dgst -sha256 -sign ../keys/cosign.key SHA256SUMS | base64 -w0 > SHA256SUMS.sig"))
        << "openssl is needed";
    const std::wstring oracle = L"base64 -d SHA256SUMS.sig > ../sig.der && "
                                L"openssl dgst -sha256 -verify ../keys/cosign.pub -signature ../sig.der SHA256SUMS";
    EXPECT_EQ(HostStatus(oracle), 0);
    const std::wstring id = Widened(ReadFileBytes(Key(L"cosign.id")).substr(0, 64));
    const ToolRun valid = Verify({L"--key", Key(L"cosign.pub")});
    EXPECT_EQ(valid.exitCode, 0u) << valid.err;
    EXPECT_EQ(FirstLine(valid.out), L"签名有效：cosign 签名，签名者 cosign.pub，密钥 " + id);
    EXPECT_EQ(Verify({}).exitCode, 2u);
    EXPECT_EQ(Verify({L"--key", Key(L"other.pub")}).exitCode, 2u);
    ASSERT_NO_FATAL_FAILURE(Tamper());
    EXPECT_NE(HostStatus(oracle), 0);
    EXPECT_EQ(Verify({L"--key", Key(L"cosign.pub")}).exitCode, 2u);
    // A keyless bundle is not checked here: the refusal names cosign verify-blob.
    WriteFileBytes(m_list + L".sig", "{\"mediaType\": \"application/vnd.dev.sigstore.bundle+json;version=0.2\"}");
    const ToolRun keyless = Verify({L"--key", Key(L"cosign.pub")});
    EXPECT_EQ(keyless.exitCode, 2u);
    EXPECT_NE(keyless.err.find(L"cosign verify-blob"), std::wstring::npos) << keyless.err;
}

TEST_F(SignedLists, TrustedKeysCountUntilRemoved)
{
    ASSERT_TRUE(Host(L"minisign -G -W -p ../keys/mk.pub -s ../keys/mk.key && "
                     L"minisign -S -s ../keys/mk.key -m SHA256SUMS -t 'release 2'"));
    // The key's name is its file's comment, as minisign wrote it.
    const std::string pub = ReadFileBytes(Key(L"mk.pub"));
    const std::wstring name = Widened(pub.substr(19, pub.find('\n') - 19));
    EXPECT_EQ(RunFilecrc({L"trust", L"--list"}).out, L"还没有信任任何密钥\r\n");
    EXPECT_EQ(Verify({}).exitCode, 2u);
    const ToolRun trusted = RunFilecrc({L"trust", Key(L"mk.pub")});
    EXPECT_EQ(trusted.exitCode, 0u) << trusted.err;
    EXPECT_NE(trusted.out.find(name), std::wstring::npos) << trusted.out;
    const ToolRun listed = RunFilecrc({L"trust", L"--list"});
    ASSERT_EQ(listed.exitCode, 0u);
    const std::wstring fingerprint = listed.out.substr(0, listed.out.find(L' '));
    EXPECT_EQ(listed.out, fingerprint + L"  minisign  " + name + L"\r\n");
    EXPECT_NE(trusted.out.find(fingerprint), std::wstring::npos);
    const ToolRun valid = Verify({});
    EXPECT_EQ(valid.exitCode, 0u) << valid.err;
    EXPECT_NE(valid.out.find(kPassedSigned), std::wstring::npos);
    // A key file that lies beside the list is not trusted for being there.
    EXPECT_EQ(RunFilecrc({L"trust", L"--remove", fingerprint}).exitCode, 0u);
    WriteFileBytes(m_release + L"\\minisign.pub", pub);
    EXPECT_EQ(Verify({}).exitCode, 2u);
    EXPECT_EQ(RunFilecrc({L"trust", L"--remove", fingerprint}).exitCode, 1u);
    const ToolRun notKey = RunFilecrc({L"trust", m_list});
    EXPECT_EQ(notKey.exitCode, 2u);
    EXPECT_NE(notKey.err.find(L"不是 OpenPGP、minisign、SSH 或 cosign 的公钥"), std::wstring::npos) << notKey.err;
}

TEST_F(SignedLists, JsonCarriesTheSignatureAndUnsignedListsPassUnlessOneIsRequired)
{
    const ToolRun unsignedRun = Verify({L"--json"});
    EXPECT_EQ(unsignedRun.exitCode, 0u);
    const json plain = json::parse(unsignedRun.outBytes);
    EXPECT_EQ(plain["signature"],
              json::parse(R"({"status": "unsigned", "format": null, "signer": null, "fingerprint": null,
                              "created": null, "file": null})"));
    const ToolRun required = Verify({L"--require-signature"});
    EXPECT_EQ(required.exitCode, 2u);
    EXPECT_EQ(required.out, L"");
    EXPECT_NE(required.err.find(L"--require-signature"), std::wstring::npos) << required.err;

    ASSERT_TRUE(Host(L"minisign -G -W -p ../keys/mk.pub -s ../keys/mk.key && "
                     L"minisign -S -s ../keys/mk.key -m SHA256SUMS -x ../elsewhere.minisig -t 'signed elsewhere'"));
    // A signature named on the command line, lying anywhere.
    const ToolRun valid =
        Verify({L"--json", L"--require-signature", L"--signature", m_root.Child(L"elsewhere.minisig"), L"--key", Key(L"mk.pub")});
    EXPECT_EQ(valid.exitCode, 0u) << valid.err;
    const json document = json::parse(valid.outBytes);
    EXPECT_EQ(document["verified"], true);
    const json& signature = document["signature"];
    EXPECT_EQ(signature["status"], "valid");
    EXPECT_EQ(signature["format"], "minisign");
    EXPECT_EQ(signature["signer"], "signed elsewhere");
    EXPECT_EQ(signature["fingerprint"].get<std::string>().size(), 16u);
    EXPECT_EQ(signature["created"], nullptr);
    EXPECT_EQ(signature["file"], Utf8(m_root.Child(L"elsewhere.minisig")));
    // Refused: the error document carries the signature too.
    const ToolRun untrusted = Verify({L"--json", L"--signature", m_root.Child(L"elsewhere.minisig")});
    EXPECT_EQ(untrusted.exitCode, 2u);
    const json refusal = json::parse(untrusted.outBytes);
    EXPECT_TRUE(refusal.contains("error"));
    EXPECT_EQ(refusal["signature"]["status"], "untrusted");
    EXPECT_EQ(refusal["signature"]["fingerprint"], signature["fingerprint"]);
}

TEST_F(SignedLists, AFoldersAndAReleaseZipsManifestAreSignedBesideIt)
{
    ASSERT_EQ(RunFilecrc({L"generate", m_release, L"--version", L"1.0"}).exitCode, 0u);
    ASSERT_TRUE(Host(L"minisign -G -W -p ../keys/mk.pub -s ../keys/mk.key && "
                     L"minisign -S -s ../keys/mk.key -m filecrc.txt -t 'stamped 1.0' && "
                     L"python3 -c \"import zipfile; z = zipfile.ZipFile('../release.zip', 'w'); "
                     L"[z.write(n, 'rel/' + n) for n in ('app.zip', 'core.zip', 'filecrc.txt', 'filecrc.txt.minisig')]\""));
    const ToolRun folder = Verify({L"--key", Key(L"mk.pub")}, m_release);
    EXPECT_EQ(folder.exitCode, 0u) << folder.err;
    EXPECT_EQ(FirstLine(folder.out).rfind(L"签名有效：minisign 签名，签名者 stamped 1.0，密钥 ", 0), 0u) << folder.out;
    const ToolRun archive = Verify({L"--key", Key(L"mk.pub")}, m_root.Child(L"release.zip"));
    EXPECT_EQ(archive.exitCode, 0u) << archive.err;
    EXPECT_NE(archive.out.find(kPassedSigned), std::wstring::npos) << archive.out;
    EXPECT_EQ(Verify({}, m_root.Child(L"release.zip")).exitCode, 2u);
    // The manifest changed in the archive after signing (its version 1.0 made 1.1).
    ASSERT_TRUE(Host(L"python3 -c \"import zipfile; z = zipfile.ZipFile('../changed.zip', 'w'); "
                     L"[z.write(n, 'rel/' + n) for n in ('app.zip', 'core.zip', 'filecrc.txt.minisig')]; "
                     L"z.writestr('rel/filecrc.txt', open('filecrc.txt', 'rb').read().replace("
                     L"b'1\\x00.\\x000\\x00', b'1\\x00.\\x001\\x00'))\""));
    const ToolRun changed = Verify({L"--key", Key(L"mk.pub")}, m_root.Child(L"changed.zip"));
    EXPECT_EQ(changed.exitCode, 2u);
    EXPECT_NE(changed.err.find(L"签名与清单的内容不符"), std::wstring::npos) << changed.err;
}

TEST_F(SignedLists, ABrokenOpenPgpSignatureRefusesTheList)
{
    WriteFileBytes(m_list + L".asc", "-----BEGIN PGP SIGNATURE-----\n\niQ==\n-----END PGP SIGNATURE-----\n");
    const ToolRun found = Verify({L"--json"});
    EXPECT_EQ(found.exitCode, 2u);
    const json document = json::parse(found.outBytes);
    EXPECT_EQ(document["signature"]["status"], "invalid");
    EXPECT_EQ(document["signature"]["format"], "openpgp");
    const ToolRun text = Verify({});
    EXPECT_EQ(text.exitCode, 2u);
    EXPECT_EQ(text.out, L"");
    EXPECT_NE(text.err.find(L"签名文件格式错误"), std::wstring::npos) << text.err;
}

} // namespace
