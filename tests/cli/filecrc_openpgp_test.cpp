// OpenPGP-signed lists: keys and signatures made by gpg (in a GNUPGHOME of
// the test's own), each held against gpg --verify and sqv on the same
// bytes: passed exactly where they accept and the key counts, refused with
// exit 2 before any file is read where the list changed, another key
// signed, the hash is SHA-1, or the key had expired or was revoked when it
// signed; detached binary and armored, text and cleartext, a signing
// subkey, RSA, ECDSA and EdDSA keys; the key trusted with filecrc trust.
#include "signed_list_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

const std::wstring kTampered = L"签名与清单的内容不符";

// What a script that runs gpg begins with: gpg's home set, gpg quiet and never asking.
const std::wstring kGpgSetting = L"export GNUPGHOME=\"$(cat ../keys/home)\"; gpg() { command gpg --batch --quiet --yes "
                                 L"--passphrase '' --pinentry-mode loopback \"$@\" 2>>../keys/gpg.log; }\n";

// The signed lists' release, with gpg's home of the test's own (its keys
// exported to "keys").
class OpenPgpLists : public SignedLists {
protected:
    void SetUp() override
    {
        SignedLists::SetUp();
        // gpg-agent's socket lies in its home: a short path of its own.
        ASSERT_TRUE(Host(L"mktemp -d /tmp/quillfen-gpg.XXXXXX > ../keys/home"));
    }
    void TearDown() override
    {
        Gpg(L"gpgconf --kill all; rm -rf \"$GNUPGHOME\"");
        SignedLists::TearDown();
    }

    bool Gpg(const std::wstring& script) { return Host(kGpgSetting + script); }
    int GpgStatus(const std::wstring& command) { return HostStatus(kGpgSetting + command); }
    // Makes a key (gpg's algorithm name, for signing), exported to keys/NAME.pgp
    // and, armored, keys/NAME.asc; returns its fingerprint in lower case.
    std::wstring MakeKey(const std::wstring& name, const std::wstring& algorithm, const std::wstring& options = L"")
    {
        const std::wstring mail = name + L"@example.org";
        EXPECT_TRUE(Gpg(L"gpg " + options + L" --quick-gen-key '" + name + L" Signer <" + mail + L">' " + algorithm +
                        L" sign never && gpg --with-colons --list-keys " + mail +
                        L" | awk -F: '/^fpr/ {print tolower($10); exit}' > ../keys/" + name + L".fpr"))
            << "gpg is needed";
        Export(name);
        return Widened(ReadFileBytes(Key(name + L".fpr")).substr(0, 40));
    }
    void Export(const std::wstring& name)
    {
        const std::wstring mail = name + L"@example.org";
        EXPECT_TRUE(Gpg(L"gpg --export " + mail + L" > ../keys/" + name + L".pgp && gpg --armor --export " + mail +
                        L" > ../keys/" + name + L".asc"));
    }
    // Signs SHA256SUMS with the key `name` into `output`, made again first; no other signature beside it.
    void Sign(const std::wstring& name, const std::wstring& how, const std::wstring& output)
    {
        ASSERT_TRUE(Gpg(L"rm -f SHA256SUMS.* && sha256sum app.zip core.zip > SHA256SUMS && gpg -u " + name +
                        L"@example.org " + how + L" -o " + output + L" SHA256SUMS"));
    }
    int GpgVerify(const std::wstring& signature) { return GpgStatus(L"gpg --verify " + signature + L" SHA256SUMS"); }
    int SqvVerify(const std::wstring& name, const std::wstring& signature)
    {
        return GpgStatus(L"sqv --keyring ../keys/" + name + L".pgp " + signature + L" SHA256SUMS");
    }
    void ExpectValid(const ToolRun& run, const std::wstring& name, const std::wstring& fingerprint)
    {
        EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
        EXPECT_EQ(FirstLine(run.out),
                  L"签名有效：openpgp 签名，签名者 " + name + L" Signer <" + name + L"@example.org>，密钥 " + fingerprint);
    }
    void ExpectRefused(const ToolRun& run, const std::wstring& reason)
    {
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_EQ(run.out, L""); // no file read
        EXPECT_TRUE(Has(run.err, reason)) << run.err;
    }
};

TEST_F(OpenPgpLists, DetachedSignaturesOfEveryKeyTypePassWhereGpgAndSqvAcceptThem)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* algorithm;
    };
    // ed25519 is the legacy EdDSA algorithm (22) GnuPG 2.2 writes.
    const Case cases[] = {{L"ed", L"ed25519"}, {L"rsa", L"rsa2048"}, {L"p256", L"nistp256"}, {L"p384", L"nistp384"}};
    const std::wstring other = MakeKey(L"other", L"ed25519");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring fingerprint = MakeKey(c.name, c.algorithm);
        const std::wstring keyId = fingerprint.substr(24);
        // Binary (also by the HashiCorp name LIST.<keyid>.sig) and armored.
        for (const std::wstring& form : std::vector<std::wstring>{L"SHA256SUMS.sig", L"SHA256SUMS." + keyId + L".sig", L"SHA256SUMS.asc"}) {
            SCOPED_TRACE(form);
            Sign(c.name, form == L"SHA256SUMS.asc" ? L"--armor --detach-sign" : L"--detach-sign", form);
            EXPECT_EQ(GpgVerify(form), 0);
            EXPECT_EQ(SqvVerify(c.name, form), 0);
            ExpectValid(Verify({L"--key", Key(std::wstring(c.name) + L".pgp")}), c.name, fingerprint);
            ExpectValid(Verify({L"--key", Key(std::wstring(c.name) + L".asc")}), c.name, fingerprint);
        }
        // Its key not given, or another: refused, naming the key.
        for (const std::vector<std::wstring>& options :
             {std::vector<std::wstring>{}, std::vector<std::wstring>{L"--key", Key(L"other.pgp")}}) {
            const ToolRun untrusted = Verify(options);
            ExpectRefused(untrusted, fingerprint);
        }
        EXPECT_NE(SqvVerify(L"other", L"SHA256SUMS.asc"), 0);
        // The list changed after it was signed.
        ASSERT_NO_FATAL_FAILURE(Tamper());
        EXPECT_NE(GpgVerify(L"SHA256SUMS.asc"), 0);
        EXPECT_NE(SqvVerify(c.name, L"SHA256SUMS.asc"), 0);
        ExpectRefused(Verify({L"--key", Key(std::wstring(c.name) + L".pgp")}), kTampered);
    }
    // The armor's checksum broken: gpg refuses the armor, and so does filecrc.
    Sign(L"ed", L"--armor --detach-sign", L"SHA256SUMS.asc");
    ASSERT_TRUE(Host(L"sed -i 's/^=..../=AAAA/' SHA256SUMS.asc"));
    EXPECT_NE(GpgVerify(L"SHA256SUMS.asc"), 0);
    ExpectRefused(Verify({L"--key", Key(L"ed.pgp")}), L"签名文件格式错误");
    (void)other;
}

TEST_F(OpenPgpLists, ASigningSubkeyTextAndCleartextSignaturesNameThePrimaryKey)
{
    const std::wstring fingerprint = MakeKey(L"sub", L"ed25519", L"");
    ASSERT_TRUE(Gpg(L"gpg --quick-add-key " + fingerprint + L" ed25519 sign never"));
    Export(L"sub");
    ASSERT_TRUE(Gpg(L"gpg --with-colons --list-keys sub@example.org | grep -c '^sub' > ../keys/subkeys"));
    ASSERT_EQ(ReadFileBytes(Key(L"subkeys")), "1\n");
    // gpg signs with the newest signing subkey; filecrc names the primary key.
    Sign(L"sub", L"--detach-sign", L"SHA256SUMS.sig");
    ASSERT_TRUE(Gpg(L"gpg --list-packets SHA256SUMS.sig | grep -o 'keyid [0-9A-F]*' > ../keys/issuer"));
    EXPECT_NE(Widened(ReadFileBytes(Key(L"issuer"))), L"keyid " + fingerprint.substr(24) + L"\n"); // the subkey's
    EXPECT_EQ(SqvVerify(L"sub", L"SHA256SUMS.sig"), 0);
    ExpectValid(Verify({L"--key", Key(L"sub.asc")}), L"sub", fingerprint);

    // A text signature: over CR LF line ends.
    Sign(L"sub", L"--textmode --armor --detach-sign", L"SHA256SUMS.asc");
    EXPECT_EQ(SqvVerify(L"sub", L"SHA256SUMS.asc"), 0);
    ExpectValid(Verify({L"--key", Key(L"sub.asc")}), L"sub", fingerprint);

    // A cleartext-signed LIST.asc beside the plain list signs it while its text is the list's.
    Sign(L"sub", L"--clearsign", L"SHA256SUMS.asc");
    EXPECT_EQ(GpgStatus(L"gpg --verify SHA256SUMS.asc"), 0);
    ExpectValid(Verify({L"--key", Key(L"sub.asc")}), L"sub", fingerprint);
    ASSERT_NO_FATAL_FAILURE(Tamper());
    ExpectRefused(Verify({L"--key", Key(L"sub.asc")}), L"明文签名的文本不是这份清单的内容");
    // Its signed text changed: gpg refuses it, and so does filecrc.
    ASSERT_TRUE(Host(L"sha256sum app.zip core.zip > SHA256SUMS && sed -i 's/app.zip/app.zap/' SHA256SUMS.asc SHA256SUMS"));
    EXPECT_NE(GpgStatus(L"gpg --verify SHA256SUMS.asc"), 0);
    ExpectRefused(Verify({L"--key", Key(L"sub.asc")}), kTampered);

    // Trusted with filecrc trust: counted without --key, named by its
    // fingerprint and primary user ID.
    Sign(L"sub", L"--detach-sign", L"SHA256SUMS.sig");
    const ToolRun trust = RunFilecrc({L"trust", Key(L"sub.asc")});
    EXPECT_EQ(trust.exitCode, 0u) << trust.err;
    EXPECT_TRUE(Has(trust.out, fingerprint) && Has(trust.out, L"sub Signer <sub@example.org>")) << trust.out;
    ExpectValid(Verify({}), L"sub", fingerprint);
    const ToolRun json = Verify({L"--json"});
    EXPECT_EQ(json.exitCode, 0u);
    const nlohmann::json signature = nlohmann::json::parse(json.outBytes)["signature"];
    EXPECT_EQ(signature["status"], "valid");
    EXPECT_EQ(signature["format"], "openpgp");
    EXPECT_EQ(signature["signer"], "sub Signer <sub@example.org>");
    EXPECT_EQ(signature["fingerprint"], std::string(fingerprint.begin(), fingerprint.end()));
    EXPECT_TRUE(signature["created"].is_string() && signature["created"].get<std::string>().size() == 20) << signature;
}

// A signing subkey whose binding signature carries no back-signature (the
// subkey's own 0x19 signature over the primary key) does not count: gpg and
// sqv refuse what it signed, and so does filecrc. The key is gpg's own with
// the back-signature taken out of the binding's unhashed area, so the
// binding itself stays valid, as gpg --check-sigs shows.
TEST_F(OpenPgpLists, ASigningSubkeyWithoutItsBackSignatureDoesNotCount)
{
    const std::wstring fingerprint = MakeKey(L"cross", L"ed25519");
    ASSERT_TRUE(Gpg(L"gpg --quick-add-key " + fingerprint + L" ed25519 sign never"));
    Export(L"cross");
    ASSERT_TRUE(Host(L"python3 '" QUILLFEN_SOURCE_DIR L"/tests/cli/strip_back_signature.py' < ../keys/cross.pgp > "
                     L"../keys/unbound.pgp"));
    Sign(L"cross", L"--detach-sign", L"SHA256SUMS.sig");
    // gpg with the one key in a home of its own: the signature's check, and the subkey binding's.
    const auto gpgWithOnly = [this](const std::wstring& name, const std::wstring& command) {
        return GpgStatus(L"(GNUPGHOME=$(mktemp -d /tmp/quillfen-gpg.XXXXXX) && export GNUPGHOME && gpg --import ../keys/" +
                         name + L".pgp && " + command + L"; status=$?; gpgconf --kill all; rm -rf \"$GNUPGHOME\"; exit $status)");
    };
    const std::wstring bindingHolds = L"gpg --with-colons --check-sigs | grep -q '^sig:!:.*:18x:'";
    EXPECT_EQ(gpgWithOnly(L"cross", L"gpg --verify SHA256SUMS.sig SHA256SUMS"), 0);
    EXPECT_EQ(SqvVerify(L"cross", L"SHA256SUMS.sig"), 0);
    ExpectValid(Verify({L"--key", Key(L"cross.pgp")}), L"cross", fingerprint);

    EXPECT_EQ(gpgWithOnly(L"unbound", bindingHolds), 0);
    EXPECT_NE(gpgWithOnly(L"unbound", L"gpg --verify SHA256SUMS.sig SHA256SUMS"), 0);
    EXPECT_NE(SqvVerify(L"unbound", L"SHA256SUMS.sig"), 0);
    ExpectRefused(Verify({L"--key", Key(L"unbound.pgp")}), L"签名的密钥不能用于签名");
}

// A cleartext-signed list given itself (as Node.js publishes SHASUMS256.txt.asc)
// is both the list and its signature: its files are checked and its
// signature with them. The text read is the text signed: a dash-escaped line
// (an SFV line of a name that begins with "-") as it was before escaping,
// and a line added after the signature, which gpg lets be, read by no one.
TEST_F(OpenPgpLists, ACleartextSignedListIsBothTheListAndItsSignature)
{
    const std::wstring fingerprint = MakeKey(L"clear", L"ed25519");
    ASSERT_TRUE(Gpg(L"printf x > ./-first.zip && rhash --sfv -- -first.zip app.zip > release.sfv && "
                    L"gpg -u clear@example.org --clearsign -o release.sfv.asc release.sfv && "
                    L"rm release.sfv && grep -q '^- -first.zip ' release.sfv.asc && "
                    L"gpg -u clear@example.org --clearsign -o SHA256SUMS.asc SHA256SUMS && rm SHA256SUMS"))
        << "rhash is needed";
    for (const std::wstring name : {L"release.sfv.asc", L"SHA256SUMS.asc"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GpgStatus(L"gpg --verify " + name), 0);
        const std::wstring list = m_release + L"\\" + name;
        const ToolRun valid = Verify({L"--key", Key(L"clear.pgp")}, list);
        ExpectValid(valid, L"clear", fingerprint);
        EXPECT_TRUE(Has(valid.out, L"\r\n[一致] app.zip\r\n")) << valid.out;
        EXPECT_TRUE(Has(valid.out, L"\r\n校验通过（签名有效）！\r\n")) << valid.out;
        const ToolRun json = Verify({L"--key", Key(L"clear.pgp"), L"--json"}, list);
        EXPECT_EQ(nlohmann::json::parse(json.outBytes)["signature"]["file"], Utf8(list));
        ExpectRefused(Verify({}, list), fingerprint);
    }
    const std::wstring sfvList = m_release + L"\\release.sfv.asc";
    const ToolRun sfv = Verify({L"--key", Key(L"clear.pgp")}, sfvList);
    EXPECT_TRUE(Has(sfv.out, L"\r\n[一致] -first.zip\r\n")) << sfv.out;
    EXPECT_TRUE(Has(sfv.out, L"一致 2 个，已更改 0 个，缺失 0 个，无法读取 0 个\r\n")) << sfv.out;

    ASSERT_TRUE(Host(L"echo 'evil.zip 12345678' >> release.sfv.asc"));
    EXPECT_EQ(GpgStatus(L"gpg --verify release.sfv.asc"), 0);
    const ToolRun added = Verify({L"--key", Key(L"clear.pgp")}, sfvList);
    EXPECT_EQ(added.exitCode, 0u) << added.out << added.err;
    EXPECT_FALSE(Has(added.out, L"evil.zip")) << added.out;

    // A signed line changed: gpg refuses it, and filecrc before any file.
    ASSERT_TRUE(Host(L"sed -i 's/^app.zip /app.zap /' release.sfv.asc"));
    EXPECT_NE(GpgStatus(L"gpg --verify release.sfv.asc"), 0);
    ExpectRefused(Verify({L"--key", Key(L"clear.pgp")}, sfvList), kTampered);
}

TEST_F(OpenPgpLists, WeakHashesAndKeysExpiredOrRevokedWhenTheySignedAreRefused)
{
    // SHA-1: gpg 2.2 still takes it; sqv refuses it as too weak, and so does filecrc.
    const std::wstring fingerprint = MakeKey(L"weak", L"rsa2048");
    Sign(L"weak", L"--digest-algo SHA1 --detach-sign", L"SHA256SUMS.sig");
    EXPECT_NE(SqvVerify(L"weak", L"SHA256SUMS.sig"), 0);
    ExpectRefused(Verify({L"--key", Key(L"weak.pgp")}), L"过弱");

    // A key made in 2025; a signature made before it expired counts, one
    // made after (now) does not: its expiry moved to 2025-01-03 by a
    // self-signature of 2025-01-02.
    const std::wstring old = MakeKey(L"old", L"ed25519", L"--faked-system-time 20250101T000000!");
    Sign(L"old", L"--faked-system-time 20250102T120000! --armor --detach-sign", L"SHA256SUMS.early.sig");
    ASSERT_TRUE(Gpg(L"mv SHA256SUMS.early.sig ../keys/early.sig && gpg --detach-sign -u old@example.org -o SHA256SUMS.sig "
                    L"SHA256SUMS && gpg --faked-system-time 20250102T000000! --quick-set-expire " +
                    old + L" 1d"));
    Export(L"old");
    EXPECT_NE(SqvVerify(L"old", L"SHA256SUMS.sig"), 0);
    ExpectRefused(Verify({L"--key", Key(L"old.pgp")}), L"签名时密钥已过期");
    ASSERT_TRUE(Host(L"rm SHA256SUMS.sig && cp ../keys/early.sig SHA256SUMS.asc"));
    ExpectValid(Verify({L"--key", Key(L"old.pgp")}), L"old", old);

    // Revoked (with the certificate gpg keeps for each key it makes).
    const std::wstring revoked = MakeKey(L"gone", L"ed25519");
    Sign(L"gone", L"--detach-sign", L"SHA256SUMS.sig");
    ExpectValid(Verify({L"--key", Key(L"gone.pgp")}), L"gone", revoked);
    ASSERT_TRUE(Gpg(L"sed 's/^:-----/-----/' \"$GNUPGHOME/openpgp-revocs.d/$(echo " + revoked +
                    L" | tr a-f A-F).rev\" | gpg --import"));
    Export(L"gone");
    EXPECT_NE(SqvVerify(L"gone", L"SHA256SUMS.sig"), 0);
    ExpectRefused(Verify({L"--key", Key(L"gone.pgp")}), L"已被吊销");
    (void)fingerprint;
}

} // namespace
