// A digest pasted from a download page or a tool's output: each form as
// pages and tools write it read to its algorithm, digits and name, and
// what is no digest refused.
#include "formats/pasted_digest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using digests::Algorithm;

// The digests of "abc".
const std::u16string kSha256 = u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::u16string kMd5 = u"900150983cd24fb0d6963f7d28e17f72";
const std::u16string kSha1 = u"a9993e364706816aba3e25717850c26c9cd0d89d";
const std::u16string kSha384 =
    u"cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7";
const std::u16string kSha512 = u"ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836"
                               u"ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";

std::u16string PastedUpper(std::u16string text)
{
    for (char16_t& unit : text)
        if (unit >= u'a' && unit <= u'f')
            unit = static_cast<char16_t>(unit - u'a' + u'A');
    return text;
}

// The digits in groups of `size`, as pages show them.
std::u16string Grouped(const std::u16string& hex, size_t size, const std::u16string& blank)
{
    std::u16string grouped;
    for (size_t at = 0; at < hex.size(); at += size)
        grouped += (at ? blank : u"") + hex.substr(at, size);
    return grouped;
}

std::string PastedShown(const std::u16string& text)
{
    std::string shown;
    for (char16_t unit : text)
        shown += unit >= 0x20 && unit < 0x80 ? std::string(1, static_cast<char>(unit)) : "\\u" + std::to_string(unit);
    return shown;
}

struct PastedCase {
    std::u16string pasted;
    std::optional<Algorithm> algorithm; // nothing: a CRC-32
    std::u16string hex;                 // lower case
    std::u16string name;
};

TEST(PastedDigest, EachFormReadsToItsAlgorithmDigitsAndName)
{
    const PastedCase cases[] = {
        {kSha256, Algorithm::Sha256, kSha256, u""},
        {PastedUpper(kSha256), Algorithm::Sha256, kSha256, u""},
        {u"  " + kSha256 + u"\r\n", Algorithm::Sha256, kSha256, u""},
        {Grouped(PastedUpper(kSha256), 8, u" "), Algorithm::Sha256, kSha256, u""},
        {Grouped(kSha512, 64, u"\r\n"), Algorithm::Sha512, kSha512, u""},
        {u"\uFEFF" + kSha1 + u"\u00A0", Algorithm::Sha1, kSha1, u""},
        {kMd5, Algorithm::Md5, kMd5, u""},
        {kSha384, Algorithm::Sha384, kSha384, u""},
        {u"352441C2", std::nullopt, u"352441c2", u""},
        {u"sha256:" + kSha256, Algorithm::Sha256, kSha256, u""},
        {u"SHA256=" + PastedUpper(kSha256), Algorithm::Sha256, kSha256, u""},
        {u"SHA-256: " + kSha256, Algorithm::Sha256, kSha256, u""},
        {u"SHA-512\uFF1A\r\n" + kSha512, Algorithm::Sha512, kSha512, u""},
        {u"md5=" + kMd5, Algorithm::Md5, kMd5, u""},
        {u"crc32: 352441c2", std::nullopt, u"352441c2", u""},
        {kSha256 + u"  Quillfen-2.3.zip\n", Algorithm::Sha256, kSha256, u"Quillfen-2.3.zip"},
        {kSha256 + u" *Quillfen-2.3.zip", Algorithm::Sha256, kSha256, u"Quillfen-2.3.zip"},
        {kSha256 + u" Quillfen 2.3.zip", Algorithm::Sha256, kSha256, u"Quillfen 2.3.zip"},
        {u"\\" + kSha256 + u"  a\\\\b\\nc", Algorithm::Sha256, kSha256, u"a\\b\nc"},
        {kSha1 + u"  发布.zip", Algorithm::Sha1, kSha1, u"发布.zip"},
        {u"352441c2  abc.txt", std::nullopt, u"352441c2", u"abc.txt"},
        {u"SHA256 (Quillfen-2.3.zip) = " + kSha256, Algorithm::Sha256, kSha256, u"Quillfen-2.3.zip"},
        {u"SHA2-256(a (1).zip)= " + kSha256, Algorithm::Sha256, kSha256, u"a (1).zip"},
        {u"MD5 (abc) = " + PastedUpper(kMd5) + u"\r\n", Algorithm::Md5, kMd5, u"abc"},
        {u"SHA512 (abc) = " + kSha512, Algorithm::Sha512, kSha512, u"abc"},
        {u"CRC32 (abc) = 352441C2", std::nullopt, u"352441c2", u"abc"},
    };
    for (const PastedCase& c : cases) {
        const std::optional<digests::PastedDigest> read = digests::ReadPastedDigest(c.pasted);
        ASSERT_TRUE(read) << PastedShown(c.pasted);
        EXPECT_EQ(read->name, c.name) << PastedShown(c.pasted);
        EXPECT_EQ(read->isCrc, !c.algorithm) << PastedShown(c.pasted);
        if (c.algorithm) {
            EXPECT_EQ(read->digest.algorithm, *c.algorithm) << PastedShown(c.pasted);
            const std::string hex = digests::HexText(read->digest);
            EXPECT_EQ(std::u16string(hex.begin(), hex.end()), c.hex) << PastedShown(c.pasted);
        } else {
            EXPECT_EQ(read->crc, 0x352441C2u) << PastedShown(c.pasted);
        }
    }
}

TEST(PastedDigest, WhatIsNoOneDigestIsRefused)
{
    const std::u16string refused[] = {
        u"",
        u" \r\n ",
        u"12345",                                  // no algorithm's length
        kSha256.substr(0, 63) + u"g",              // a digit that is no hex
        kSha256 + u"0",                            // 65 digits
        u"sha1:" + kSha256,                        // the tag names another algorithm
        u"sha256:352441c2",
        u"crc32=" + kMd5,
        u"SHA1 (abc) = " + kSha256,
        u"SHA256 () = " + kSha256,                 // no name
        u"SHA256 (abc) " + kSha256,                // no "="
        u"whirlpool:" + kSha256,                   // no algorithm of ours
        kSha256 + u"  a.zip\n" + kMd5 + u"  b.zip", // two lines of a list
        kSha256 + u"name",                         // no blank before the name
        u"\\" + kSha256 + u"  bad\\qescape",
        u"Quillfen-2.3.zip " + kSha256,            // the name first
        u"下载 Quillfen",
    };
    for (const std::u16string& text : refused)
        EXPECT_FALSE(digests::ReadPastedDigest(text)) << PastedShown(text);
}

} // namespace
