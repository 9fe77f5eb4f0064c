// An archive verifies only when every reader finds the same records and
// writes the same files: archives written byte by byte as an attacker would
// write them, each read by some extractors otherwise than by others, are
// refused naming where and what; the honest forms beside them are read.
#include "archive/extracted_path.h"
#include "archive/member_check.h"
#include "archive/memory_source.h"
#include "archive/zip_directory.h"
#include "zip_layout.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>

namespace {

const std::string kApp = "Rel/app.dll";
const std::string kAppBytes(3000, 'a');
const std::string kEvilBytes = "evil";
constexpr uint16_t kMadeOnDos = 0x0014;

RawMember Member(const std::string& name, const std::string& data, bool deflate = true)
{
    RawMember member;
    member.name = name;
    member.data = data;
    member.deflate = deflate;
    return member;
}

// A stamped release: its manifest and two modules.
RawArchive Release()
{
    RawArchive archive;
    archive.members = {Member("Rel/filecrc.txt", "manifest"), Member(kApp, kAppBytes), Member("Rel/core.dll", "core")};
    return archive;
}

// A whole local record, as a streaming reader would take it for a member.
std::string LocalRecord(const std::string& name, const std::string& data)
{
    RawArchive archive;
    archive.members = {Member(name, data, false)};
    const std::string whole = BuildZip(archive);
    return whole.substr(0, LayoutOf(whole).directory);
}

std::string Zip64Block(uint64_t size, uint64_t packed)
{
    std::string data(16, '\0');
    Put64(data, 0, size);
    Put64(data, 8, packed);
    return ExtraBlockOf(0x0001, data);
}

ZipDirectory Read(const std::string& bytes, bool& readOutside)
{
    MemorySource source(bytes.data(), bytes.size());
    ZipDirectory directory = ReadZipDirectory(source);
    readOutside = source.ReadOutside();
    return directory;
}

struct Attack {
    const char* label;
    std::function<std::string()> archive;
    ZipFault fault;
    MemberFault memberFault;
    std::string member;  // the member named (UTF-8), for faults that name one
    int64_t offset;      // where the bytes at fault begin, or -1 when no offset is told
};

TEST(StrictLayout, RefusesEveryArchiveThatReadersReadDifferentlyNamingWhereAndWhat)
{
    const std::string second = LocalRecord(kApp, kEvilBytes);
    const std::string upath = UnicodePathBlock(kApp, "Rel/other.dll");
    const Attack attacks[] = {
        // Which directory.
        {"a second directory between the directory and the end record",
         [] {
             RawArchive a = Release();
             const std::string whole = BuildZip(a);
             const ZipLayout layout = LayoutOf(whole);
             a.afterDirectory = whole.substr(layout.directory, layout.end - layout.directory);
             return BuildZip(a);
         },
         ZipFault::BytesBeforeEndRecords, MemberFault::None, "", -2},
        {"an end record inside the comment",
         [] {
             RawArchive a = Release();
             a.comment = "PK\x05\x06" + std::string(18, '\0');
             return BuildZip(a);
         },
         ZipFault::EndRecordInComment, MemberFault::None, "", -2},
        {"an end record's signature inside the comment",
         [] {
             RawArchive a = Release();
             a.comment = "built by PK\x05\x06 tools";
             return BuildZip(a);
         },
         ZipFault::EndRecordInComment, MemberFault::None, "", -2},
        {"a ZIP64 locator pointing at another ZIP64 end record",
         [] {
             RawArchive a = Release();
             a.zip64 = true;
             std::string whole = BuildZip(a);
             const ZipLayout layout = LayoutOf(whole);
             whole.insert(layout.zip64End, whole.substr(layout.zip64End, 56));
             Put64(whole, layout.locator + 56 + 8, layout.zip64End);
             return whole;
         },
         ZipFault::Zip64EndApart, MemberFault::None, "", -2},
        // Bytes no record explains.
        {"a local record between two members",
         [&] {
             RawArchive a = Release();
             a.members[1].after = second;
             return BuildZip(a);
         },
         ZipFault::UnexplainedBytes, MemberFault::None, "", -2},
        {"a local record after the last member",
         [&] {
             RawArchive a = Release();
             a.members.back().after = second;
             return BuildZip(a);
         },
         ZipFault::UnexplainedBytes, MemberFault::None, "", -2},
        {"a local record in front of the first member, the offsets counting it",
         [&] {
             RawArchive a = Release();
             a.front = "MZ" + std::string(62, '\x90') + second;
             return BuildZip(a);
         },
         ZipFault::LocalHeaderInFront, MemberFault::None, "", 64},
        {"a stored member with a descriptor whose data holds a descriptor and a local record",
         [&] {
             RawArchive a = Release();
             a.members[2] = Member("Rel/readme.txt", "text" + std::string("PK\x07\x08", 4) + std::string(12, '\0') + second, false);
             a.members[2].descriptor = true;
             return BuildZip(a);
         },
         ZipFault::InconsistentMember, MemberFault::SignatureInStoredData, "Rel/readme.txt", -2},
        {"a stored member with a descriptor without its signature",
         [] {
             RawArchive a = Release();
             a.members[2] = Member("Rel/readme.txt", "text", false);
             a.members[2].descriptor = true;
             a.members[2].descriptorSignature = false;
             return BuildZip(a);
         },
         ZipFault::InconsistentMember, MemberFault::StoredDescriptorUnsigned, "Rel/readme.txt", -1},
        // Extra fields read differently.
        {"two ZIP64 blocks in a directory entry",
         [] {
             RawArchive a = Release();
             a.members[1].extra = Zip64Block(1, 1) + Zip64Block(2, 2);
             a.members[1].localExtra = "";
             return BuildZip(a);
         },
         ZipFault::InconsistentMember, MemberFault::CentralExtraRepeated, kApp, -1},
        {"two ZIP64 blocks in a local header",
         [] {
             static const std::string twice = Zip64Block(1, 1) + Zip64Block(2, 2);
             RawArchive a = Release();
             a.members[1].localExtra = twice.data();
             a.members[1].localExtraLength = twice.size();
             return BuildZip(a);
         },
         ZipFault::InconsistentMember, MemberFault::LocalExtraRepeated, kApp, -1},
        {"a Unicode Path block twice in one entry",
         [] {
             RawArchive a = Release();
             a.members[2].extra = UnicodePathBlock("Rel/core.dll", "Rel/core.dll") + UnicodePathBlock(kApp, "Rel/core.dll");
             return BuildZip(a);
         },
         ZipFault::InconsistentMember, MemberFault::CentralExtraRepeated, "Rel/core.dll", -1},
        {"a Unicode Path block only in the local header",
         [&] {
             RawArchive a = Release();
             a.members.push_back(Member("Rel/other.dll", kEvilBytes));
             a.members.back().localExtra = upath.data();
             a.members.back().localExtraLength = upath.size();
             return BuildZip(a);
         },
         ZipFault::InconsistentMember, MemberFault::UnicodePathApart, "Rel/other.dll", -1},
        {"a Unicode Path block only in the directory",
         [&] {
             RawArchive a = Release();
             a.members.push_back(Member("Rel/other.dll", kEvilBytes));
             a.members.back().extra = upath;
             a.members.back().localExtra = "";
             return BuildZip(a);
         },
         ZipFault::InconsistentMember, MemberFault::UnicodePathApart, kApp, -1},
        {"a Unicode Path block renaming a name marked UTF-8",
         [&] {
             RawArchive a = Release();
             a.members.push_back(Member("Rel/other.dll", kEvilBytes));
             a.members.back().flags = kUtf8;
             a.members.back().extra = upath;
             return BuildZip(a);
         },
         ZipFault::InconsistentMember, MemberFault::UnicodePathDiffers, "Rel/other.dll", -1},
        // Names that land elsewhere.
        {"a '..' component", [] { RawArchive a = Release(); a.members.push_back(Member("x/../Rel/app.dll", kEvilBytes)); return BuildZip(a); },
         ZipFault::UnsafeName, MemberFault::None, "x/../Rel/app.dll", -1},
        {"a '..' component after a backslash",
         [] { RawArchive a = Release(); a.members.push_back(Member("Rel\\..\\..\\app.dll", kEvilBytes)); return BuildZip(a); },
         ZipFault::UnsafeName, MemberFault::None, "Rel/../../app.dll", -1},
        {"a leading separator", [] { RawArchive a = Release(); a.members.push_back(Member("/Rel/app.dll", kEvilBytes)); return BuildZip(a); },
         ZipFault::UnsafeName, MemberFault::None, "/Rel/app.dll", -1},
        {"a drive", [] { RawArchive a = Release(); a.members.push_back(Member("C:Rel/app.dll", kEvilBytes)); return BuildZip(a); },
         ZipFault::UnsafeName, MemberFault::None, "C:Rel/app.dll", -1},
        {"a stream of another file", [] { RawArchive a = Release(); a.members.push_back(Member("Rel/app.dll:x", kEvilBytes)); return BuildZip(a); },
         ZipFault::UnsafeName, MemberFault::None, "Rel/app.dll:x", -1},
        {"a component of dots only",
         [] { RawArchive a = Release(); a.members.push_back(Member("Rel/.../app.dll", kEvilBytes)); return BuildZip(a); },
         ZipFault::UnsafeName, MemberFault::None, "Rel/.../app.dll", -1},
        {"a '..' only in a Unicode Path block",
         [] {
             RawArchive a = Release();
             a.members.push_back(Member("Rel/other.dll", kEvilBytes));
             a.members.back().extra = UnicodePathBlock("../app.dll", "Rel/other.dll");
             return BuildZip(a);
         },
         ZipFault::UnsafeName, MemberFault::None, "../app.dll", -1},
    };
    for (const Attack& c : attacks) {
        SCOPED_TRACE(c.label);
        const std::string archive = c.archive();
        bool readOutside = true;
        const ZipDirectory directory = Read(archive, readOutside);
        EXPECT_FALSE(readOutside);
        EXPECT_EQ(directory.fault, c.fault);
        EXPECT_EQ(directory.memberFault, c.memberFault);
        EXPECT_TRUE(directory.members.empty());
        if (c.fault == ZipFault::UnsafeName) {
            EXPECT_EQ(testing::PrintToString(directory.faultReading), testing::PrintToString(std::wstring(c.member.begin(), c.member.end())));
        } else if (!c.member.empty()) {
            EXPECT_EQ(directory.faultMember, std::wstring(c.member.begin(), c.member.end()));
        }
        if (c.offset >= 0) {
            EXPECT_EQ(directory.faultOffset, static_cast<uint64_t>(c.offset));
        } else if (c.offset == -2) { // somewhere inside, past the first member
            EXPECT_GT(directory.faultOffset, 30u);
            EXPECT_LT(directory.faultOffset, archive.size());
        }
    }
}

TEST(StrictLayout, PointsAtTheBytesThatNoRecordExplains)
{
    RawArchive a = Release();
    a.members[1].after = LocalRecord(kApp, kEvilBytes);
    const std::string archive = BuildZip(a);
    const ZipLayout layout = LayoutOf(archive);
    bool readOutside = true;
    ZipDirectory directory = Read(archive, readOutside);
    ASSERT_EQ(directory.fault, ZipFault::UnexplainedBytes);
    EXPECT_EQ(directory.faultOffset, layout.headers[2] - a.members[1].after.size());

    a = Release();
    a.afterDirectory = std::string(7, '\0');
    const std::string padded = BuildZip(a);
    directory = Read(padded, readOutside);
    ASSERT_EQ(directory.fault, ZipFault::BytesBeforeEndRecords);
    EXPECT_EQ(directory.faultOffset, LayoutOf(padded).end - 7);
}

TEST(StrictLayout, CallsADeflateStreamEndingBeforeItsPackedDataEndsEarlyTellingWhere)
{
    RawArchive a = Release();
    a.members[1].packedTail = LocalRecord(kApp, kEvilBytes);
    const std::string archive = BuildZip(a);
    MemorySource source(archive.data(), archive.size());
    const ZipDirectory directory = ReadZipDirectory(source);
    ASSERT_EQ(directory.fault, ZipFault::None) << "found only by inflating the member";
    const ZipMember& app = directory.members[1];
    const MemberCheck check = CheckMember(source, app);
    EXPECT_EQ(check.state, MemberState::Damaged);
    EXPECT_EQ(check.damage, DamageKind::EndsEarly);
    EXPECT_EQ(check.packedUsed, Deflated(kAppBytes).size());
    EXPECT_EQ(CheckMember(source, directory.members[2]).state, MemberState::Intact);
}

std::wstring Utf16(const std::string& utf8)
{
    std::wstring text(utf8.size(), L'\0');
    text.resize(static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                                                          static_cast<int>(text.size()))));
    return text;
}

struct Reading {
    const char* label;
    RawMember member;
    std::vector<std::wstring> paths; // where readers write it: ours first, then others' readings (in any order)
};

TEST(StrictLayout, ResolvesEveryReadersReadingOfANameWhereAnExtractorOnWindowsWritesIt)
{
    ASSERT_EQ(::GetOEMCP(), 936u) << "names in code page 936 read as Chinese only on a Chinese system (make test runs one)";
    RawMember dosUtf8 = Member("\xE7\x95\x8C\xE9\x9D\xA2.dll", kEvilBytes); // 界面.dll in UTF-8, unmarked, made on DOS
    dosUtf8.madeBy = kMadeOnDos;
    RawMember cp936 = Member("\xBA\xCB\xD0\xC4.dll", kEvilBytes); // 核心.dll in code page 936, unmarked
    cp936.madeBy = kMadeOnDos;
    RawMember marked = Member("\xE7\x95\x8C\xE9\x9D\xA2.dll", kEvilBytes);
    marked.flags = kUtf8;
    RawMember renamed = Member("Rel/other.dll", kEvilBytes);
    renamed.extra = UnicodePathBlock(kApp, "Rel/other.dll");
    RawMember stale = Member("Rel/other.dll", kEvilBytes);
    stale.extra = UnicodePathBlock(kApp, "Rel/renamed.dll");
    const Reading cases[] = {
        {"a './' in front", Member("./Rel/app.dll", kEvilBytes), {L"Rel/app.dll"}},
        {"empty and '.' components", Member("Rel//./app.dll", kEvilBytes), {L"Rel/app.dll"}},
        {"trailing dots and blanks", Member("Rel. /app.dll. .", kEvilBytes), {L"Rel/app.dll"}},
        {"backslashes", Member("Rel\\app.dll", kEvilBytes), {L"Rel/app.dll"}},
        {"a directory", Member("Rel/sub/", ""), {L"Rel/sub"}},
        {"UTF-8 made on DOS: ours in code page 936, most readers' in UTF-8", dosUtf8,
         {L"鐣岄潰.dll", L"界面.dll", L"\x3C4\xF2\xEE\x398\xA5\xF3.dll"}},
        {"code page 936 made on DOS: Python's in code page 437", cp936,
         {L"核心.dll", Utf16("\xE2\x95\x91\xE2\x95\xA6\xE2\x95\xA8\xE2\x94\x80.dll")}},
        {"marked UTF-8: one reading", marked, {L"界面.dll"}},
        {"a Unicode Path block renaming the member", renamed, {L"Rel/app.dll", L"Rel/other.dll"}},
        {"a stale Unicode Path block, ignored", stale, {L"Rel/other.dll"}},
    };
    for (const Reading& c : cases) {
        SCOPED_TRACE(c.label);
        RawArchive a;
        a.members = {c.member};
        const std::string archive = BuildZip(a);
        bool readOutside = true;
        const ZipDirectory directory = Read(archive, readOutside);
        ASSERT_EQ(directory.fault, ZipFault::None);
        const std::vector<std::wstring>& paths = directory.members[0].paths;
        ASSERT_FALSE(paths.empty());
        EXPECT_EQ(paths[0], c.paths[0]) << testing::PrintToString(paths[0]);
        std::vector<std::wstring> sorted(paths), expected(c.paths);
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected) << testing::PrintToString(paths);
    }
}

TEST(StrictLayout, ReadsTheHonestFormsBesideTheAttacks)
{
    const auto honest = [](const char* label, RawArchive a) {
        bool readOutside = true;
        const std::string archive = BuildZip(a);
        const ZipDirectory directory = Read(archive, readOutside);
        EXPECT_EQ(directory.fault, ZipFault::None) << label;
        EXPECT_FALSE(readOutside) << label;
        MemorySource source(archive.data(), archive.size());
        for (const ZipMember& member : directory.members)
            EXPECT_EQ(CheckMember(source, member).state, MemberState::Intact) << label;
    };
    honest("plain", Release());
    RawArchive a = Release();
    a.zip64 = true;
    honest("with ZIP64 end records", a);
    a = Release();
    a.front = "MZ" + std::string(1000, '\x90') + "PK\x01\x02";
    honest("behind a self-extractor's program, its offsets counting it", a);
    a = Release();
    for (RawMember& member : a.members)
        member.descriptor = true;
    a.members[2].deflate = false;
    a.members[2].data = "stored data with P and K but no signature";
    honest("descriptors after deflated and stored members", a);
    a = Release();
    a.members[1].extra = UnicodePathBlock(kApp, kApp);
    honest("a Unicode Path block in both records naming the name", a);
    a = Release();
    a.members[1].flags = kUtf8;
    a.members[1].extra = UnicodePathBlock(kApp, kApp);
    honest("... on a name marked UTF-8", a);
    a = Release();
    a.members[1].extra = UnicodePathBlock("Rel/other.dll", "Rel/stale.dll");
    a.members[1].localExtra = "";
    honest("a stale Unicode Path block in one record only", a);
    a = Release();
    a.comment = "Release 2.0, built PK";
    honest("a comment", a);
}

TEST(ExtractedPath, ResolvesAsWindowsWritesAndRefusesWhatLeavesTheFolder)
{
    const struct {
        const wchar_t* name;
        bool safe;
        const wchar_t* path;
    } cases[] = {
        {L"Rel/app.dll", true, L"Rel/app.dll"},   {L"./Rel/./app.dll", true, L"Rel/app.dll"},
        {L"Rel\\app.dll", true, L"Rel/app.dll"},  {L"Rel/app.dll. ", true, L"Rel/app.dll"},
        {L"Rel/", true, L"Rel"},                  {L"a..b/c", true, L"a..b/c"},
        {L"..", false, L""},                      {L"Rel/../../x", false, L""},
        {L"Rel/.. /x", false, L""},               {L"/x", false, L""},
        {L"\\\\server\\share\\x", false, L""},    {L"C:\\x", false, L""},
        {L"x:y", false, L""},                     {L"Rel/ /x", false, L""},
    };
    for (const auto& c : cases) {
        std::wstring path;
        EXPECT_EQ(ExtractedPath(c.name, path), c.safe) << testing::PrintToString(std::wstring(c.name));
        if (c.safe) {
            EXPECT_EQ(path, c.path) << testing::PrintToString(std::wstring(c.name));
        }
    }
}

} // namespace
