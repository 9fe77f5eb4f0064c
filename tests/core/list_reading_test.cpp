// What a list file is taken for, plain C++ over bytes: its bytes decide
// whatever it is called, its name only where they show no kind or two
// kinds take as many lines; a file that is no list is told as none.
#include "formats/list_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using lists::Kind;

const std::string kSha256Abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kMd5Abc = "900150983cd24fb0d6963f7d28e17f72";

bool NoAnsi(std::string_view, std::u16string&)
{
    return false;
}

std::string Utf16Le(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes;
}

const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::Manifest:
        return "manifest";
    case Kind::Sfv:
        return "sfv";
    case Kind::Digests:
        return "digests";
    case Kind::None:
        break;
    }
    return "none";
}

TEST(ListReading, TheBytesDecideWhateverTheNameTheNameOnlyWhereTheyDoNot)
{
    const std::string manifest = Utf16Le("Version:2.0\r\napp.zip;3421780262\r\nFolder:D:\\rel\r\n");
    const std::string sums = kSha256Abc + "  app.zip\n" + kSha256Abc + " *core.zip\n";
    const std::string sfv = "; made by cksfv\napp.zip CBF43926\ncore.zip 352441C2\n";
    // Read by both readers: "32 hex digits" and an 8-digit CRC, or an MD5 digest and a name.
    const std::string both = kMd5Abc + " 352441c2\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string name;
        bool textIsManifest;
        Kind kind;
        size_t entries; // of the kind taken
    };
    const Case cases[] = {
        {"a manifest under another name", manifest, u"release.txt", false, Kind::Manifest, 1},
        {"a manifest named as an SFV file", manifest, u"old.sfv", false, Kind::Manifest, 1},
        {"a damaged manifest: its beginning says what it is", Utf16Le("Version:2.0\r\napp.zip;x\r\n"), u"a.sha256", false,
         Kind::Manifest, 0},
        {"sha256sum's lines as checksums.txt", sums, u"checksums.txt", true, Kind::Digests, 2},
        {"... as SHA256SUMS.txt", sums, u"SHA256SUMS.txt", false, Kind::Digests, 2},
        {"... as sha256sums.txt", sums, u"sha256sums.txt", true, Kind::Digests, 2},
        {"... as x.sha256sum", sums, u"x.sha256sum", false, Kind::Digests, 2},
        {"... named as an SFV file", sums, u"release.sfv", false, Kind::Digests, 2},
        {"PowerShell's UTF-16 digest list: no manifest for its mark alone",
         Utf16Le(kSha256Abc + "  app.zip\r\n"), u"hashes.txt", true, Kind::Digests, 1},
        {"SFV lines as checksums.txt", sfv, u"checksums.txt", true, Kind::Sfv, 2},
        {"SFV lines named as a digest list", sfv, u"SHA256SUMS", false, Kind::Sfv, 2},
        {"more digest lines than SFV lines", sums + "x.zip CBF43926\n", u"list.sfv", false, Kind::Digests, 2},
        {"as many lines of each kind: the name decides", both, u"x.md5", false, Kind::Digests, 1},
        {"... the other way", both, u"x.sfv", false, Kind::Sfv, 1},
        {"... a name that names neither: the first kind", both, u"x.txt", false, Kind::Sfv, 1},
        {"comments alone: the name decides", "; nothing yet\n", u"Release.SFV", false, Kind::Sfv, 0},
        {"... a digest list's name", "# nothing yet\n", u"SHA512SUMS", false, Kind::Digests, 0},
        {"a manifest saved as UTF-8: its name says it is one", "Version:2.0\r\nFolder:x\r\n", u"FileCrc.txt", false,
         Kind::Manifest, 0},
        {"... any .txt where manifest files are taken", "Version:2.0\r\nFolder:x\r\n", u"old.txt", true, Kind::Manifest, 0},
        {"no list, a name of no list", "Version:2.0\r\nFolder:x\r\n", u"old.txt", false, Kind::None, 0},
        {"a text of no list", "hello\r\n", u"readme.md", true, Kind::None, 0},
        {"a ZIP's name says nothing of lists", "hello\r\n", u"app.zip", true, Kind::None, 0},
        {"empty", "", u"notes", true, Kind::None, 0},
    };
    for (const Case& c : cases) {
        const lists::ListReading reading = lists::ReadList(c.bytes, c.name, lists::NameRules{c.textIsManifest}, NoAnsi);
        EXPECT_STREQ(KindName(reading.kind), KindName(c.kind)) << c.what;
        const size_t entries = reading.kind == Kind::Manifest ? reading.manifest.entries.size()
                               : reading.kind == Kind::Sfv    ? reading.sfv.entries.size()
                                                              : reading.digests.entries.size();
        EXPECT_EQ(entries, c.entries) << c.what;
    }
    EXPECT_EQ(lists::ReadList(manifest, u"x", {}, NoAnsi).manifest.fault, ManifestFault::None);
    EXPECT_EQ(lists::ReadList("Version:2.0\r\nFolder:x\r\n", u"filecrc.txt", {}, NoAnsi).manifest.fault,
              ManifestFault::NoByteOrderMark);
}

TEST(ListReading, TheNameAloneNamesAKind)
{
    EXPECT_EQ(lists::KindOfName(u"FILECRC.TXT", {}), Kind::Manifest);
    EXPECT_EQ(lists::KindOfName(u"notes.txt", {}), Kind::None);
    EXPECT_EQ(lists::KindOfName(u"notes.txt", lists::NameRules{true}), Kind::Manifest);
    EXPECT_EQ(lists::KindOfName(u"a.sfv", {}), Kind::Sfv);
    EXPECT_EQ(lists::KindOfName(u"app.zip.sha256", {}), Kind::Digests);
    EXPECT_EQ(lists::KindOfName(u"app.zip", lists::NameRules{true}), Kind::None);
}

// A list signed as gpg --clearsign writes it (the signature's bytes do not
// matter here): read as the text the signature signs.
TEST(ListReading, ACleartextSignedListIsTheTextItSigns)
{
    const std::string armor = "-----BEGIN PGP SIGNATURE-----\n\niQ==\n-----END PGP SIGNATURE-----\n";
    // A name that begins with "-" is dash-escaped; a blank after a name is not signed, nor anything after the armor.
    const std::string sfv = "-----BEGIN PGP SIGNED MESSAGE-----\r\nHash: SHA256\r\n\r\n; release 1.0\r\n"
                            "- -first.zip CBF43926\r\nbad line\r\ncore.zip 352441C2 \r\n" +
                            armor + "extra.zip CBF43926\n";
    const lists::ListReading reading = lists::ReadList(sfv, u"release.sfv.asc", {}, NoAnsi);
    ASSERT_STREQ(KindName(reading.kind), "sfv");
    ASSERT_EQ(reading.sfv.entries.size(), 2u);
    EXPECT_EQ(reading.sfv.entries[0].name, u"-first.zip");
    EXPECT_EQ(reading.sfv.entries[0].line, 5); // the file's lines
    EXPECT_EQ(reading.sfv.entries[1].name, u"core.zip");
    EXPECT_EQ(reading.sfv.entries[1].crc, 0x352441C2u);
    ASSERT_EQ(reading.sfv.badLines.size(), 1u);
    EXPECT_EQ(reading.sfv.badLines[0].line, 6);

    const std::string sums = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + kSha256Abc + "  app.zip\n" + armor;
    const lists::ListReading digests = lists::ReadList(sums, u"SHA256SUMS.asc", {}, NoAnsi);
    ASSERT_STREQ(KindName(digests.kind), "digests");
    ASSERT_EQ(digests.digests.entries.size(), 1u);
    EXPECT_EQ(digests.digests.entries[0].line, 4);
    EXPECT_TRUE(digests.digests.badLines.empty());

    // Framing that does not read (no signature) is read as it stands: its lines are none of a list's.
    const std::string unsigned_ = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + kSha256Abc + "  app.zip\n";
    EXPECT_EQ(lists::ReadList(unsigned_, u"SHA256SUMS", {}, NoAnsi).digests.badLines.size(), 2u);
}

// A field as PowerShell's table pads it to its column.
std::string Padded(std::string text, size_t width)
{
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

TEST(ListReading, ListsWindowsToolsSaveAreDigestListsByTheirFirstLines)
{
    const std::string csv = "\"Algorithm\",\"Hash\",\"Path\"\r\n\"SHA256\",\"" + kSha256Abc + "\",\"C:\\dl\\app.zip\"\r\n";
    const std::string certUtil = "MD5 hash of C:\\dl\\app.zip:\r\n" + kMd5Abc +
                                 "\r\nCertUtil: -hashfile command completed successfully.\r\n";
    // Every row cut to its column: nothing to check, yet a digest list that says why.
    const std::string cutShort = "\r\n" + Padded("Algorithm", 15) + " " + Padded("Hash", 70) + " Path\r\n" +
                                 Padded("---------", 15) + " " + Padded("----", 70) + " ----\r\n" + Padded("SHA256", 15) +
                                 " " + Padded(kSha256Abc, 70) + " C:\\Users\\Administrator\\Downloads\\Qu...\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string name;
        size_t entries;
    };
    const Case cases[] = {
        {"Export-Csv's file", csv, u"hashes.csv", 1},
        {"... under a manifest's name where any .txt is one", csv, u"hashes.txt", 1},
        {"certutil's output named as an SFV file", certUtil, u"old.sfv", 1},
        {"a table of rows cut short", cutShort, u"hashes.txt", 0},
    };
    for (const Case& c : cases) {
        const lists::ListReading reading = lists::ReadList(c.bytes, c.name, lists::NameRules{true}, NoAnsi);
        EXPECT_STREQ(KindName(reading.kind), "digests") << c.what;
        EXPECT_EQ(reading.digests.entries.size(), c.entries) << c.what;
        EXPECT_TRUE(reading.digests.published) << c.what;
    }
    ASSERT_EQ(lists::ReadList(cutShort, u"hashes.txt", {}, NoAnsi).digests.badLines.size(), 1u);
    EXPECT_EQ(lists::ReadList(cutShort, u"hashes.txt", {}, NoAnsi).digests.badLines[0].fault, sfv::LineFault::CutShort);
}

} // namespace
