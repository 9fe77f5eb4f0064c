// Digest lists as Windows' own tools save them, read from the bytes those
// tools write, laid out as their source gives it:
// - Get-FileHash … | Out-File (or >): PowerShell's table view of FileHashInfo
//   (PowerShellCore_format_ps1xml.cs: Algorithm 15 wide, Hash 70 wide, Path
//   the rest), drawn by TableWriter.cs: one blank between columns, each but
//   the last padded to its width, a label's dashes as long as the label, a
//   field longer than its column cut to it with "..." (Windows PowerShell
//   5.1) or "…" (PowerShell 7); Out-File's width is the console's (120
//   here), its encoding UTF-16LE with a byte order mark in 5.1 and UTF-8 in
//   7; a blank line before the table and two after it. With Format-Table
//   -Wrap a field goes on over the lines below (StringManipulationHelper:
//   broken after a blank where the next word does not fit, else where the
//   column is full; the blank that ends a line dropped).
// - Export-Csv: "#TYPE Microsoft.Powershell.Utility.FileHash" in 5.1 (ASCII,
//   so a Chinese name comes out as "?"), none in 7 (UTF-8); every field quoted.
// - certutil -hashfile: "SHA256 hash of FILE:", the hex, "CertUtil: -hashfile
//   command completed successfully."; Windows 7's "SHA1 hash of file FILE:"
//   with a blank between each pair of hex digits.
#include "formats/digest_list_reader.h"

#include "abc_digests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using digests::Algorithm;
using sfv::Encoding;
using sfv::LineFault;

std::u16string Upper(const std::string& hex)
{
    std::u16string text;
    for (char c : hex)
        text.push_back(static_cast<char16_t>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c));
    return text;
}

// A field as the table pads it to its column.
std::u16string Padded(std::u16string text, size_t width)
{
    text.resize(std::max(text.size(), width), u' ');
    return text;
}

const std::u16string kHeader = Padded(u"Algorithm", 15) + u" " + Padded(u"Hash", 70) + u" Path";
const std::u16string kDashes = Padded(u"---------", 15) + u" " + Padded(u"----", 70) + u" ----";

// A row of the default table (Algorithm 15, Hash 70, Path unpadded).
std::u16string TableRow(const std::u16string& algorithm, const std::u16string& hash, const std::u16string& path)
{
    return Padded(algorithm, 15) + u" " + Padded(hash, 70) + u" " + path;
}

// Out-File's bytes: CR LF after each line; UTF-16LE with its mark (5.1), or UTF-8 (7).
std::string OutFile(const std::vector<std::u16string>& lines, bool utf16)
{
    std::u16string text;
    for (const std::u16string& line : lines)
        text += line + u"\r\n";
    std::string bytes;
    if (utf16) {
        bytes = "\xFF\xFE";
        for (char16_t unit : text) {
            bytes.push_back(static_cast<char>(unit & 0xFF));
            bytes.push_back(static_cast<char>(unit >> 8));
        }
        return bytes;
    }
    for (size_t at = 0; at < text.size(); ++at) {
        const char32_t unit = text[at];
        if (unit < 0x80) {
            bytes.push_back(static_cast<char>(unit));
        } else if (unit < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | (unit >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(0xE0 | (unit >> 12)));
            bytes.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
    }
    return bytes;
}

struct Expected {
    int line;
    std::u16string name;
    Algorithm algorithm;
    std::string hex;
};

struct PublishedCase {
    const char* what;
    std::u16string listName;
    std::string bytes;
    Encoding encoding;
    std::vector<Expected> entries;
    std::vector<sfv::BadLine> badLines;
};

std::string Shown(const std::u16string& text)
{
    std::string shown;
    for (char16_t unit : text)
        shown += unit < 0x80 ? std::string(1, static_cast<char>(unit)) : "\\u" + std::to_string(unit);
    return shown;
}

void Check(const PublishedCase& c)
{
    const digests::ReadResult read = digests::ReadDigestList(c.bytes, c.listName, NoAnsi);
    EXPECT_EQ(read.encoding, c.encoding) << c.what;
    ASSERT_EQ(read.entries.size(), c.entries.size()) << c.what;
    for (size_t at = 0; at < c.entries.size(); ++at) {
        EXPECT_EQ(read.entries[at].line, c.entries[at].line) << c.what;
        EXPECT_EQ(Shown(read.entries[at].name), Shown(c.entries[at].name)) << c.what;
        EXPECT_EQ(read.entries[at].digest.algorithm, c.entries[at].algorithm) << c.what;
        EXPECT_EQ(digests::HexText(read.entries[at].digest), c.entries[at].hex) << c.what;
        EXPECT_TRUE(read.entries[at].tagged) << c.what << ": the row names its algorithm";
    }
    ASSERT_EQ(read.badLines.size(), c.badLines.size()) << c.what;
    for (size_t at = 0; at < c.badLines.size(); ++at) {
        EXPECT_EQ(read.badLines[at].line, c.badLines[at].line) << c.what;
        EXPECT_EQ(read.badLines[at].fault, c.badLines[at].fault) << c.what << ", line " << c.badLines[at].line;
    }
}

TEST(PublishedLists, GetFileHashTablesAsOutFileWritesThem)
{
    const std::u16string downloads = u"C:\\Users\\me\\Downloads\\";
    const std::u16string h = Upper(kSha256Abc);
    const std::u16string h512 = Upper(kSha512Abc);
    // 120 columns: Path gets 33 of them.
    const std::u16string longPath = u"C:\\Users\\Administrator\\Downloads\\Quillfen-2.3.zip";
    const PublishedCase cases[] = {
        {"5.1: UTF-16, names by the paths' common folder; a path and a SHA-512 cut with \"...\"", u"hashes.txt",
         OutFile({u"", kHeader, kDashes, TableRow(u"SHA256", h, downloads + u"app.zip"),
                  TableRow(u"SHA256", h, downloads + u"核心.zip"), TableRow(u"SHA256", h, longPath.substr(0, 30) + u"..."),
                  TableRow(u"SHA512", h512.substr(0, 67) + u"...", downloads + u"app.zip"),
                  TableRow(u"MD5", Upper(kMd5Abc), downloads + u"app.zip"), u"", u""},
                 true),
         Encoding::Utf16LeBom,
         {{4, u"app.zip", Algorithm::Sha256, kSha256Abc},
          {5, u"核心.zip", Algorithm::Sha256, kSha256Abc},
          {8, u"app.zip", Algorithm::Md5, kMd5Abc}},
         {{6, LineFault::CutShort}, {7, LineFault::CutShort}}},
        {"7: UTF-8, cut with \"…\"; an algorithm not read here", u"app.zip.sha256",
         OutFile({u"", kHeader, kDashes, TableRow(u"SHA256", h, downloads + u"app.zip"),
                  TableRow(u"SHA256", h, longPath.substr(0, 32) + u"…"),
                  TableRow(u"RIPEMD160", Upper(kSha1Abc), downloads + u"app.zip"), u""},
                 false),
         Encoding::Utf8,
         {{4, u"app.zip", Algorithm::Sha256, kSha256Abc}},
         {{5, LineFault::CutShort}, {6, LineFault::UnknownAlgorithm}}},
        {"Format-Table -Wrap: a path broken where the column is full, one broken after a blank, a SHA-512 on two lines",
         u"hashes.txt",
         OutFile({u"", kHeader, kDashes,
                  TableRow(u"SHA256", h, u"C:\\Users\\Administrator\\My Downloa"),
                  Padded(u"", 87) + u"ds\\Quillfen-2.3-windows-x64.zip",
                  TableRow(u"SHA256", h, u"C:\\Users\\Administrator\\My"), Padded(u"", 87) + u"Downloads\\a b.zip",
                  TableRow(u"SHA512", h512.substr(0, 70), u"C:\\Users\\Administrator\\My"),
                  Padded(u"", 16) + Padded(h512.substr(70), 70) + u" Downloads\\x.zip", u"", u""},
                 true),
         Encoding::Utf16LeBom,
         {{4, u"Quillfen-2.3-windows-x64.zip", Algorithm::Sha256, kSha256Abc},
          {6, u"a b.zip", Algorithm::Sha256, kSha256Abc},
          {8, u"x.zip", Algorithm::Sha512, kSha512Abc}},
         {}},
        {"Format-Table -AutoSize: the columns where the dashes are; a row of a subfolder keeps it", u"hashes.txt",
         OutFile({u"", u"Algorithm Hash" + std::u16string(60, u' ') + u" Path", u"--------- ----" + std::u16string(60, u' ') + u" ----",
                  u"SHA256    " + h + u" D:\\rel\\app.zip", u"SHA256    " + h + u" D:\\rel\\sub\\b.zip", u"", u""},
                 true),
         Encoding::Utf16LeBom,
         {{4, u"app.zip", Algorithm::Sha256, kSha256Abc}, {5, u"sub\\b.zip", Algorithm::Sha256, kSha256Abc}},
         {}},
    };
    for (const PublishedCase& c : cases)
        Check(c);
}

TEST(PublishedLists, ExportCsvAndCertUtilAsTheyWriteThem)
{
    const std::u16string upperWide = Upper(kSha256Abc);
    const std::string upper(upperWide.begin(), upperWide.end());
    const std::u16string upperSha1Wide = Upper(kSha1Abc);
    const std::string upperSha1(upperSha1Wide.begin(), upperSha1Wide.end());
    std::string spacedSha1;
    for (size_t at = 0; at < kSha1Abc.size(); at += 2)
        spacedSha1 += (at ? " " : "") + kSha1Abc.substr(at, 2);
    const PublishedCase cases[] = {
        {"Export-Csv in 5.1: #TYPE, ASCII (a Chinese name comes out as \"?\")", u"hashes.csv",
         "#TYPE Microsoft.Powershell.Utility.FileHash\r\n\"Algorithm\",\"Hash\",\"Path\"\r\n\"SHA256\",\"" + upper +
             "\",\"C:\\Users\\me\\Downloads\\app.zip\"\r\n\"SHA256\",\"" + upper +
             "\",\"C:\\Users\\me\\Downloads\\??.zip\"\r\n\"SHA1\",\"" + upperSha1 +
             "\",\"C:\\Users\\me\\Downloads\\a, b.zip\"\r\n",
         Encoding::Utf8,
         {{3, u"app.zip", Algorithm::Sha256, kSha256Abc}, {5, u"a, b.zip", Algorithm::Sha1, kSha1Abc}},
         {{4, LineFault::NameInvalidCharacter}}},
        {"Export-Csv in 7: no #TYPE, UTF-8; a row of too few fields", u"SHA256SUMS",
         "\"Algorithm\",\"Hash\",\"Path\"\r\n\"SHA256\",\"" + upper + "\",\"D:\\dl\\\xE6\xA0\xB8\xE5\xBF\x83.zip\"\r\n\"SHA256\",\"" +
             upper + "\"\r\n",
         Encoding::Utf8,
         {{2, u"核心.zip", Algorithm::Sha256, kSha256Abc}},
         {{3, LineFault::NotAnEntry}}},
        {"certutil on Windows 10, two runs appended, and one that failed", u"hashes.txt",
         "SHA256 hash of C:\\Users\\me\\Downloads\\app.zip:\r\n" + kSha256Abc +
             "\r\nCertUtil: -hashfile command completed successfully.\r\n"
             "CertUtil: -hashfile command FAILED: 0x80070002 (WIN32: 2 ERROR_FILE_NOT_FOUND)\r\n"
             "CertUtil: The system cannot find the file specified.\r\n"
             "MD5 hash of file x.zip:\r\n" + kMd5Abc + "\r\nCertUtil: -hashfile command completed successfully.\r\n",
         Encoding::Utf8,
         {{1, u"app.zip", Algorithm::Sha256, kSha256Abc}, {6, u"file x.zip", Algorithm::Md5, kMd5Abc}},
         {{4, LineFault::NotAnEntry}, {5, LineFault::NotAnEntry}}},
        {"certutil on Windows 7: \"hash of file\", the digits in pairs", u"app.zip.sha1",
         "SHA1 hash of file app.zip:\r\n" + spacedSha1 + "\r\nCertUtil: -hashfile command completed successfully.\r\n",
         Encoding::Utf8,
         {{1, u"app.zip", Algorithm::Sha1, kSha1Abc}},
         {}},
        {"a list named for SHA-256 holds SHA-256 alone: certutil's MD5 row in it is none", u"app.zip.sha256",
         "MD5 hash of app.zip:\r\n" + kMd5Abc + "\r\nCertUtil: -hashfile command completed successfully.\r\n"
         "SHA256 hash of app.zip:\r\n" + kSha256Abc + "\r\nCertUtil: -hashfile command completed successfully.\r\n",
         Encoding::Utf8,
         {{4, u"app.zip", Algorithm::Sha256, kSha256Abc}},
         {{1, LineFault::OtherAlgorithm}}},
    };
    for (const PublishedCase& c : cases)
        Check(c);
}

TEST(PublishedLists, OtherListsAreNotTakenForThem)
{
    // A coreutils line, and a table header without its dashes, are read as before.
    const digests::ReadResult plain =
        digests::ReadDigestList(kSha256Abc + "  app.zip\nAlgorithm Hash Path\n", u"SHA256SUMS", NoAnsi);
    ASSERT_EQ(plain.entries.size(), 1u);
    EXPECT_FALSE(plain.entries[0].tagged);
    ASSERT_EQ(plain.badLines.size(), 1u);
    EXPECT_EQ(plain.badLines[0].line, 2);
}

} // namespace
