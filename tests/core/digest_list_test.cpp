// Digest lists, plain C++ over bytes: what sha256sum, shasum, RHash, BSD
// tools and PowerShell scripts write read into entries (the algorithm from
// the tag, the list's name or the digest's length; escaped names; sidecars),
// lines that are no entry told with their numbers, and what the writer makes,
// byte for byte, read back.
#include "formats/digest_list_reader.h"
#include "formats/digest_list_writer.h"

#include "abc_digests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using digests::Algorithm;
using sfv::Encoding;
using sfv::LineFault;

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string Utf16Le(const std::u16string& text)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::u16string Wide(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

std::string PrintableName(const std::u16string& text)
{
    std::string shown;
    for (char16_t unit : text)
        shown += unit >= 0x20 && unit < 0x80 ? std::string(1, static_cast<char>(unit)) : "\\u" + std::to_string(unit);
    return shown;
}

struct ExpectedDigest {
    int line;
    std::u16string name;
    Algorithm algorithm;
    std::string hex;
    bool binary = false;
};

struct ListCase {
    const char* what;
    std::u16string listName;
    std::string bytes;
    Encoding encoding;
    std::vector<ExpectedDigest> entries;
    std::vector<sfv::BadLine> badLines;
};

void Check(const ListCase& c)
{
    const digests::ReadResult read = digests::ReadDigestList(c.bytes, c.listName, NoAnsi);
    EXPECT_EQ(read.encoding, c.encoding) << c.what;
    ASSERT_EQ(read.entries.size(), c.entries.size()) << c.what;
    for (size_t at = 0; at < c.entries.size(); ++at) {
        const digests::Entry& got = read.entries[at];
        const ExpectedDigest& want = c.entries[at];
        EXPECT_EQ(got.line, want.line) << c.what;
        EXPECT_EQ(PrintableName(got.name), PrintableName(want.name)) << c.what;
        EXPECT_EQ(got.digest.algorithm, want.algorithm) << c.what << ", line " << want.line;
        EXPECT_EQ(digests::HexText(got.digest), want.hex) << c.what << ", line " << want.line;
        EXPECT_EQ(got.binary, want.binary) << c.what << ", line " << want.line;
    }
    ASSERT_EQ(read.badLines.size(), c.badLines.size()) << c.what;
    for (size_t at = 0; at < c.badLines.size(); ++at) {
        EXPECT_EQ(read.badLines[at].line, c.badLines[at].line) << c.what;
        EXPECT_EQ(read.badLines[at].fault, c.badLines[at].fault) << c.what << ", line " << c.badLines[at].line;
    }
}

TEST(DigestListReader, ReadsWhatChecksumToolsWrite)
{
    const std::string h = kSha256Abc;
    const ListCase cases[] = {
        {"sha256sum: text and binary markers, escaped names (a line feed never opened), a subfolder, UTF-8",
         u"SHA256SUMS",
         h + "  a b.txt\n" + h + " *app.zip\n\\" + h + "  back\\\\slash\n\\" + h + "  new\\nline\n" + h +
             "  sub/\xE6\xA0\xB8\xE5\xBF\x83.zip\n",
         Encoding::Utf8,
         {{1, u"a b.txt", Algorithm::Sha256, h},
          {2, u"app.zip", Algorithm::Sha256, h, true},
          {3, u"back\\slash", Algorithm::Sha256, h},
          {5, u"sub/核心.zip", Algorithm::Sha256, h}},
         {{4, LineFault::NameInvalidCharacter}}},
        {"one blank or a tab before the name, blanks before the digest, names keep their blanks", u"x.sha256",
         h + " a.zip\n" + h + "\tb.zip\n  " + h + "  c.zip  \n" + h + "   d.zip\n", Encoding::Utf8,
         {{1, u"a.zip", Algorithm::Sha256, h},
          {2, u"b.zip", Algorithm::Sha256, h},
          {3, u"c.zip  ", Algorithm::Sha256, h},
          {4, u" d.zip", Algorithm::Sha256, h}},
         {}},
        {"BSD tags: each line's algorithm from its tag, RHash's padding, escaped, any case", u"checksums.txt",
         "MD5   (a.zip) = " + kMd5Abc + "\nSHA1  (a.zip) = " + kSha1Abc + "\nSHA256 (x (1).zip) = " + Upper(h) +
             "\n\\SHA512 (back\\\\slash) = " + kSha512Abc + "\nsha-384 (b.zip) = " + kSha384Abc + "\n",
         Encoding::Utf8,
         {{1, u"a.zip", Algorithm::Md5, kMd5Abc},
          {2, u"a.zip", Algorithm::Sha1, kSha1Abc},
          {3, u"x (1).zip", Algorithm::Sha256, h},
          {4, u"back\\slash", Algorithm::Sha512, kSha512Abc},
          {5, u"b.zip", Algorithm::Sha384, kSha384Abc}},
         {}},
        {"PowerShell: UTF-16 with its mark, CR LF, upper-case hex", u"SHA256SUMS",
         Utf16Le(Wide(Upper(h) + "  app.zip\r\n" + Upper(h) + "  ") + u"核心.zip\r\n"), Encoding::Utf16LeBom,
         {{1, u"app.zip", Algorithm::Sha256, h}, {2, u"核心.zip", Algorithm::Sha256, h}},
         {}},
        {"a sidecar holding its digest alone names the file it is beside", u"app.zip.sha256",
         Utf16Le(Wide(Upper(h) + "  \r\n")), Encoding::Utf16LeBom, {{1, u"app.zip", Algorithm::Sha256, h}}, {}},
        {"a sidecar holding a whole line", u"Setup.EXE.SHA512", kSha512Abc + " *Setup.EXE\r\n", Encoding::Utf8,
         {{1, u"Setup.EXE", Algorithm::Sha512, kSha512Abc, true}},
         {}},
        {"the algorithm from the digest's length where the name names none", u"checksums.txt",
         kMd5Abc + "  a\n" + kSha1Abc + "  b\n" + h + "  c\n" + kSha384Abc + "  d\n" + kSha512Abc + "  e\n",
         Encoding::Utf8,
         {{1, u"a", Algorithm::Md5, kMd5Abc},
          {2, u"b", Algorithm::Sha1, kSha1Abc},
          {3, u"c", Algorithm::Sha256, h},
          {4, u"d", Algorithm::Sha384, kSha384Abc},
          {5, u"e", Algorithm::Sha512, kSha512Abc}},
         {}},
        {"comments, blank lines and lines that are no entry, with their numbers", u"SHA256SUMS",
         "# made by hand\n\n   \n" + h + "\n" + kMd5Abc + "  short.zip\nSHA256 (a.zip) = " + kMd5Abc +
             "\nBLAKE2b (a.zip) = " + h + "\n" + h + "x.zip\n\\" + h + "  bad\\qescape\n\\" + h + "  end\\\n" + h +
             "  ok.zip\nno digest at all\n",
         Encoding::Utf8,
         {{11, u"ok.zip", Algorithm::Sha256, h}},
         {{4, LineFault::NotAnEntry},
          {5, LineFault::DigestLength},
          {6, LineFault::DigestLength},
          {7, LineFault::NotAnEntry},
          {8, LineFault::NotAnEntry},
          {9, LineFault::BadEscape},
          {10, LineFault::BadEscape},
          {12, LineFault::NotAnEntry}}},
        {"a list named for one algorithm holds it alone: a line tagged with another is refused", u"SHA256SUMS",
         h + "  a.zip\nMD5 (b.zip) = " + kMd5Abc + "\nsha-256 (c.zip) = " + h + "\nSHA1 (d.zip) = " + kSha1Abc + "\n",
         Encoding::Utf8,
         {{1, u"a.zip", Algorithm::Sha256, h}, {3, u"c.zip", Algorithm::Sha256, h}},
         {{2, LineFault::OtherAlgorithm}, {4, LineFault::OtherAlgorithm}}},
        {"the list's name sets the length: an MD5 list's SHA-256 line is refused", u"release.md5",
         kMd5Abc + "  a.zip\n" + h + "  b.zip\n", Encoding::Utf8, {{1, u"a.zip", Algorithm::Md5, kMd5Abc}},
         {{2, LineFault::DigestLength}}},
        {"names never opened, as in SFV files", u"SHA256SUMS",
         h + "  ../x.zip\n" + h + "  /etc/passwd\n" + h + "  C:x.zip\n" + h + "  CON\n" + h + "  a*b\n" + h +
             "  sub//x\n\\" + h + "  new\\nline/x\n",
         Encoding::Utf8, {},
         {{1, LineFault::NameParent},
          {2, LineFault::NameAbsolute},
          {3, LineFault::NameDrive},
          {4, LineFault::NameDevice},
          {5, LineFault::NameInvalidCharacter},
          {6, LineFault::NameEmptyComponent},
          {7, LineFault::NameInvalidCharacter}}},
        {"bad UTF-8 after a byte order mark", u"SHA256SUMS", "\xEF\xBB\xBF" + h + "  a\n" + h + "  \xC0\xAF\n",
         Encoding::Utf8Bom, {{1, u"a", Algorithm::Sha256, h}},
         {{2, LineFault::NotDecodable}}},
    };
    for (const ListCase& c : cases)
        Check(c);
}

TEST(DigestListReader, NamesTheAlgorithmFromTagsAndListNames)
{
    EXPECT_EQ(digests::AlgorithmOfTag(u"SHA2-256"), Algorithm::Sha256);
    EXPECT_EQ(digests::AlgorithmOfTag(u"sha-1"), Algorithm::Sha1);
    EXPECT_EQ(digests::AlgorithmOfTag(u"SHA224"), std::nullopt);
    size_t stem = 99;
    EXPECT_EQ(digests::AlgorithmOfListName(u"sha512sums", &stem), Algorithm::Sha512);
    EXPECT_EQ(stem, 0u);
    EXPECT_EQ(digests::AlgorithmOfListName(u"app.zip.Sha1", &stem), Algorithm::Sha1);
    EXPECT_EQ(stem, 7u);
    EXPECT_EQ(digests::AlgorithmOfListName(u".md5", &stem), std::nullopt);
    EXPECT_EQ(digests::AlgorithmOfListName(u"SHA256SUMS.txt"), std::nullopt);
    EXPECT_EQ(digests::AlgorithmOfListName(u"app.sha256sum"), std::nullopt);
}

digests::Digest DigestOf(const std::string& hex)
{
    digests::Digest digest;
    EXPECT_TRUE(digests::ParseHexDigest(Wide(hex), *digests::AlgorithmOfHexLength(hex.size()), digest)) << hex;
    return digest;
}

TEST(DigestListWriter, WritesCoreutilsLinesByteForByteInBothForms)
{
    const std::u16string chinese = u"sub/核心.zip";
    const std::vector<digests::ListEntry> entries = {
        {u"app.zip", DigestOf(kSha256Abc)},
        {chinese, DigestOf(kSha256Abc)},
        {u"back\\slash", DigestOf(kSha256Abc)},
        {u"x (1).zip", DigestOf(kSha256Abc)},
    };
    const sfv::WriteResult plain = digests::WriteDigestList(entries, false);
    ASSERT_EQ(plain.refusal, sfv::NameRefusal::None);
    const std::string h = kSha256Abc;
    EXPECT_EQ(plain.bytes, h + "  app.zip\n" + h + "  sub/\xE6\xA0\xB8\xE5\xBF\x83.zip\n\\" + h + "  back\\\\slash\n" + h +
                               "  x (1).zip\n");
    const sfv::WriteResult tagged = digests::WriteDigestList(entries, true);
    ASSERT_EQ(tagged.refusal, sfv::NameRefusal::None);
    EXPECT_EQ(tagged.bytes, "SHA256 (app.zip) = " + h + "\nSHA256 (sub/\xE6\xA0\xB8\xE5\xBF\x83.zip) = " + h +
                                "\n\\SHA256 (back\\\\slash) = " + h + "\nSHA256 (x (1).zip) = " + h + "\n");
    for (const sfv::WriteResult* written : {&plain, &tagged}) {
        const digests::ReadResult read = digests::ReadDigestList(written->bytes, u"list", NoAnsi);
        ASSERT_EQ(read.entries.size(), entries.size());
        for (size_t at = 0; at < entries.size(); ++at) {
            EXPECT_EQ(PrintableName(read.entries[at].name), PrintableName(std::u16string(entries[at].name)));
            EXPECT_TRUE(read.entries[at].digest == entries[at].digest);
        }
    }
}

TEST(DigestListWriter, RefusesWhatNoLineCarriesAndWhatTheReaderRefuses)
{
    // The reader's rule is every list's: what it would refuse is never written.
    const struct {
        std::u16string name;
        sfv::NameRefusal refusal;
        sfv::LineFault fault;
    } cases[] = {
        {u"", sfv::NameRefusal::Empty, sfv::LineFault::NameEmpty},
        {u"a\rb.zip", sfv::NameRefusal::LineBreak, sfv::LineFault::NotAnEntry},
        {u"new\nline", sfv::NameRefusal::LineBreak, sfv::LineFault::NotAnEntry},
        {u"../x.zip", sfv::NameRefusal::Unsafe, sfv::LineFault::NameParent},
        {u"sub/CON.zip", sfv::NameRefusal::Unsafe, sfv::LineFault::NameDevice},
        {u"C:x.zip", sfv::NameRefusal::Unsafe, sfv::LineFault::NameDrive},
        {u"a\tb.zip", sfv::NameRefusal::Unsafe, sfv::LineFault::NameInvalidCharacter},
        {std::u16string(u"x") + char16_t(0xDC00) + u".zip", sfv::NameRefusal::HalfSurrogate, sfv::LineFault::NotAnEntry},
    };
    for (const auto& c : cases) {
        for (const bool tagged : {false, true}) {
            const sfv::WriteResult written =
                digests::WriteDigestList({{u"ok.zip", DigestOf(kSha256Abc)}, {c.name, DigestOf(kSha256Abc)}}, tagged);
            EXPECT_EQ(written.refusal, c.refusal) << PrintableName(c.name);
            if (c.refusal == sfv::NameRefusal::Unsafe || c.refusal == sfv::NameRefusal::Empty) {
                EXPECT_EQ(written.fault, c.fault) << PrintableName(c.name);
            }
            EXPECT_EQ(written.refusedEntry, 1u);
            EXPECT_TRUE(written.bytes.empty()) << "nothing half-written";
        }
    }
}

} // namespace
