// Reading archives' directories: what real writers make is read as they were
// told to make it, and archives damaged at their records are refused with
// the fault at hand, never read outside.
#include "archive/file_source.h"
#include "archive/member_check.h"
#include "archive/memory_source.h"
#include "archive/zip_directory.h"
#include "fixtures.h"
#include "temp_folder.h"
#include "zip_layout.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <functional>
#include <set>

namespace {

constexpr uint64_t k4GiB = uint64_t(1) << 32;
constexpr uint16_t kDescriptor = 0x0008;

std::string Fixture(const wchar_t* kind, const wchar_t* file)
{
    const std::string bytes = ReadFileBytes(FixturePath(kind, file));
    if (bytes == "<missing>")
        throw std::runtime_error("fixture missing: run tests/archive/make_fixtures.py (make test does)");
    return bytes;
}

ZipDirectory Read(const std::string& bytes, bool* readOutside = nullptr)
{
    MemorySource source(bytes.data(), bytes.size());
    ZipDirectory directory = ReadZipDirectory(source);
    if (readOutside)
        *readOutside = source.ReadOutside();
    return directory;
}

std::string Narrow(const std::wstring& text)
{
    return testing::PrintToString(text);
}

// What the process holds in memory: its peak working set and private bytes.
PROCESS_MEMORY_COUNTERS_EX MemoryNow()
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return counters;
}

struct FixtureCase {
    const wchar_t* kind;
    const wchar_t* file;
    std::set<uint16_t> methods;  // methods that must appear among its members
    uint16_t everyMemberHas = 0; // flag bits every member carries
    uint16_t noMemberHas = 0;    // flag bits no member carries
    size_t moreMembersThan = 0;
    uint64_t largestAtLeast = 0;
};

TEST(ReadZipDirectory, ReadsWhatEachWriterMadeAsItWasToldAndEveryMemberChecksIntact)
{
    const FixtureCase cases[] = {
        {L"small", L"py-mixed.zip", {0, 8}},
        {L"small", L"py-descriptor.zip", {0, 8}, kDescriptor},
        {L"small", L"py-cp936.zip", {0, 8}, 0, kUtf8},
        {L"small", L"7z-utf8.zip", {8}},
        {L"small", L"7z-oem.zip", {8}, 0, kUtf8},
        {L"small", L"7z-stored.zip", {0}},
        {L"small", L"zip64-forms.zip", {0, 8}, kUtf8},
        {L"large", L"py-zip64-4g.zip", {8}, 0, 0, 0, k4GiB},
        {L"large", L"7z-zip64-4g.zip", {8}, 0, 0, 0, k4GiB},
        {L"large", L"py-many.zip", {0, 8}, 0, 0, 65535},
        {L"large", L"7z-many.zip", {8}, 0, 0, 65535},
        {L"small", L"7z-deflate64.zip", {9}},
        {L"large", L"7z-deflate64.zip", {9}},
        {L"large", L"7z-deflate64-4g.zip", {9}, 0, 0, 0, k4GiB},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(Narrow(c.file));
        if (c.noMemberHas & kUtf8) {
            ASSERT_EQ(::GetOEMCP(), 936u) << "names in code page 936 read as Chinese only on a Chinese system (make test runs one)";
        }
        const std::wstring path = FixturePath(c.kind, c.file);
        const auto listed = ListingOf(path);
        ASSERT_FALSE(listed.empty()) << "run tests/archive/make_fixtures.py (make test does)";
        FileSource source;
        ASSERT_TRUE(source.Open(path.c_str()));
        const ZipDirectory directory = ReadZipDirectory(source);
        ASSERT_EQ(directory.fault, ZipFault::None);
        ASSERT_EQ(directory.members.size(), listed.size());
        EXPECT_GT(directory.members.size(), c.moreMembersThan);

        std::set<uint16_t> methods;
        uint64_t largest = 0;
        for (const ZipMember& member : directory.members) {
            SCOPED_TRACE(Narrow(member.name));
            const auto entry = listed.find(member.name);
            ASSERT_NE(entry, listed.end()) << "a name the writer was not given";
            EXPECT_EQ(member.size, entry->second.size);
            EXPECT_EQ(member.crc, entry->second.crc);
            EXPECT_EQ(member.directory, member.name.back() == L'/');
            EXPECT_EQ(member.flags & c.everyMemberHas, c.everyMemberHas);
            EXPECT_EQ(member.flags & c.noMemberHas, 0);
            EXPECT_FALSE(member.encrypted);
            if (member.size > 0)
                methods.insert(member.method);
            largest = std::max(largest, member.size);

            // A large member is checked through the same small buffers as any.
            const PROCESS_MEMORY_COUNTERS_EX before = MemoryNow();
            uint64_t reported = 0;
            int reports = 0;
            const MemberCheck check = CheckMember(source, member, [&](uint64_t bytes) {
                EXPECT_GT(bytes, reported);
                reported = bytes;
                ++reports;
            });
            EXPECT_EQ(check.state, MemberState::Intact);
            EXPECT_EQ(check.crc, entry->second.crc);
            EXPECT_EQ(check.length, member.size);
            EXPECT_EQ(reported, member.size);
            if (member.size >= k4GiB) {
                const PROCESS_MEMORY_COUNTERS_EX after = MemoryNow();
                ASSERT_GT(before.PeakWorkingSetSize, 0u) << "the system reports no working set";
                EXPECT_LT(after.PeakWorkingSetSize - before.PeakWorkingSetSize, size_t(64) << 20);
                EXPECT_LT(after.PrivateUsage, before.PrivateUsage + (size_t(64) << 20));
                EXPECT_GT(reports, 1000) << "progress is reported as the contents come out";
            }
        }
        EXPECT_GE(largest, c.largestAtLeast);
        for (uint16_t method : c.methods)
            EXPECT_EQ(methods.count(method), 1u) << "method " << method;
    }
}

TEST(ReadZipDirectory, RefusesEveryArchiveCutShortWithoutReadingOutside)
{
    for (const wchar_t* file : {L"py-mixed.zip", L"py-descriptor.zip", L"7z-utf8.zip", L"7z-stored.zip", L"zip64-forms.zip"}) {
        const std::string archive = Fixture(L"small", file);
        for (size_t length = 0; length < archive.size(); ++length) {
            bool readOutside = true;
            const ZipDirectory directory = Read(archive.substr(0, length), &readOutside);
            EXPECT_TRUE(directory.fault == ZipFault::CutShort || directory.fault == ZipFault::NotAnArchive)
                << Narrow(file) << " cut to " << length << ": fault " << static_cast<int>(directory.fault);
            EXPECT_FALSE(readOutside) << Narrow(file) << " cut to " << length;
            EXPECT_TRUE(directory.members.empty());
        }
    }
}

using Edit = std::function<void(std::string& archive, const ZipLayout& layout)>;

struct Refusal {
    const char* label;
    const wchar_t* base;
    Edit edit;
    ZipFault fault;
};

// The offset of the named member's data in a plain (not ZIP64) archive.
size_t DataOf(const std::string& archive, const ZipLayout& layout, const std::string& name)
{
    const size_t header = layout.headers[EntryNamed(archive, layout, name)];
    return header + 30 + Get16(archive, header + 26) + Get16(archive, header + 28);
}

size_t Entry(const std::string& archive, const ZipLayout& layout, const std::string& name)
{
    return layout.entries[EntryNamed(archive, layout, name)];
}

void SetCount(std::string& archive, const ZipLayout& layout, uint16_t count)
{
    Put16(archive, layout.end + 8, count);
    Put16(archive, layout.end + 10, count);
}

TEST(ReadZipDirectory, RefusesArchivesDamagedAtTheirRecordsWithTheFaultAtHand)
{
    // py-mixed.zip: readme.txt, data/, data/table.bin, 说明.txt, empty.txt, in that order, and a comment.
    const wchar_t* mixed = L"py-mixed.zip";
    // zip64-forms.zip: every ZIP64 record, the end record's fields all markers.
    const wchar_t* zip64 = L"zip64-forms.zip";
    const std::string prefix = "MZ" + std::string(98, '\x90');
    const Refusal cases[] = {
        {"nothing at all", mixed, [](std::string& a, const ZipLayout&) { a.clear(); }, ZipFault::NotAnArchive},
        {"a text file", mixed, [](std::string& a, const ZipLayout&) { a = "not an archive, only text\r\n"; },
         ZipFault::NotAnArchive},
        {"something after the archive", mixed, [](std::string& a, const ZipLayout&) { a += "x"; },
         ZipFault::DataAfterArchive},
        {"cut inside the first member's data", mixed, [](std::string& a, const ZipLayout&) { a.resize(40); },
         ZipFault::CutShort},
        {"cut inside the directory", mixed, [](std::string& a, const ZipLayout& l) { a.resize(l.directory + 10); },
         ZipFault::CutShort},
        {"cut just before the end record", mixed, [](std::string& a, const ZipLayout& l) { a.resize(l.end); },
         ZipFault::CutShort},
        {"cut inside the end record", mixed, [](std::string& a, const ZipLayout& l) { a.resize(l.end + 10); },
         ZipFault::CutShort},
        {"cut inside the comment", mixed, [](std::string& a, const ZipLayout&) { a.resize(a.size() - 3); },
         ZipFault::CutShort},
        {"directory offset past the end", mixed,
         [](std::string& a, const ZipLayout& l) { Put32(a, l.end + 16, static_cast<uint32_t>(a.size() + 100)); },
         ZipFault::DirectoryOutsideFile},
        {"directory size past the end", mixed, [](std::string& a, const ZipLayout& l) { Put32(a, l.end + 12, 0xFFFFFFF0); },
         ZipFault::DirectoryOutsideFile},
        {"directory running into the end record", mixed,
         [](std::string& a, const ZipLayout& l) { Put32(a, l.end + 12, Get32(a, l.end + 12) + 1); },
         ZipFault::DirectoryOutsideFile},
        {"an entry's signature", mixed, [](std::string& a, const ZipLayout& l) { a[l.entries[1]] = 'X'; },
         ZipFault::BadDirectoryEntry},
        {"a name running past the directory's end", mixed,
         [](std::string& a, const ZipLayout& l) { Put16(a, l.entries.back() + 28, 0xFFFF); }, ZipFault::BadDirectoryEntry},
        {"an extra field running past its end", mixed,
         [](std::string& a, const ZipLayout& l) { Put16(a, l.entries[0] + 30, 4); }, ZipFault::BadDirectoryEntry},
        {"an empty name", mixed, [](std::string& a, const ZipLayout& l) { Put16(a, l.entries[0] + 28, 0); },
         ZipFault::BadDirectoryEntry},
        {"a ZIP64 marker without its ZIP64 field", mixed,
         [](std::string& a, const ZipLayout& l) { Put32(a, l.entries[2] + 24, 0xFFFFFFFF); }, ZipFault::BadDirectoryEntry},
        {"a count no directory of its size holds", mixed, [](std::string& a, const ZipLayout& l) { SetCount(a, l, 0xFFFF); },
         ZipFault::ImpossibleCount},
        {"a count of one more", mixed,
         [](std::string& a, const ZipLayout& l) { SetCount(a, l, static_cast<uint16_t>(l.entries.size() + 1)); },
         ZipFault::ImpossibleCount},
        {"a count of one fewer", mixed,
         [](std::string& a, const ZipLayout& l) { SetCount(a, l, static_cast<uint16_t>(l.entries.size() - 1)); },
         ZipFault::ImpossibleCount},
        {"two members at one offset", mixed,
         [](std::string& a, const ZipLayout& l) { Put32(a, l.entries[3] + 42, Get32(a, l.entries[2] + 42)); },
         ZipFault::MembersOverlap},
        {"data running into the next member", mixed,
         [](std::string& a, const ZipLayout& l) {
             const size_t e = Entry(a, l, "readme.txt");
             Put32(a, e + 20, Get32(a, e + 20) + 1);
         },
         ZipFault::MembersOverlap},
        {"data running into the directory", mixed,
         [](std::string& a, const ZipLayout& l) {
             Put32(a, Entry(a, l, "empty.txt") + 20, static_cast<uint32_t>(l.directory - DataOf(a, l, "empty.txt") + 1));
         },
         ZipFault::MembersOverlap},
        {"a local header inside the directory", mixed,
         [](std::string& a, const ZipLayout& l) { Put32(a, l.entries[4] + 42, static_cast<uint32_t>(l.directory + 4)); },
         ZipFault::MembersOverlap},
        {"data past the end of the file", mixed,
         [](std::string& a, const ZipLayout& l) { Put32(a, Entry(a, l, "data/table.bin") + 20, 0x7FFFFFFF); },
         ZipFault::CutShort},
        {"a local header past the end of the file", mixed,
         [](std::string& a, const ZipLayout& l) { Put32(a, l.entries[1] + 42, static_cast<uint32_t>(a.size() - 10)); },
         ZipFault::CutShort},
        {"no local header where an entry points", mixed, [](std::string& a, const ZipLayout& l) { a[l.headers[2]] = 'X'; },
         ZipFault::BadLocalHeader},
        {"another disk", mixed, [](std::string& a, const ZipLayout& l) { Put16(a, l.end + 4, 1); }, ZipFault::MultiDisk},
        {"a member on another disk", mixed, [](std::string& a, const ZipLayout& l) { Put16(a, l.entries[0] + 34, 1); },
         ZipFault::MultiDisk},
        {"data before the archive, its offsets counted from the archive's start", mixed,
         [&prefix](std::string& a, const ZipLayout&) { a.insert(0, prefix); }, ZipFault::BytesInFront},
        {"something after the archive and zero padding", mixed,
         [](std::string& a, const ZipLayout&) { a += std::string(100, '\0') + "x" + std::string(100, '\0'); },
         ZipFault::DataAfterArchive},
        {"ZIP64 locator pointing past the end", zip64,
         [](std::string& a, const ZipLayout& l) { Put64(a, l.locator + 8, a.size() + 100); }, ZipFault::BadZip64Records},
        {"ZIP64 locator pointing at the directory", zip64,
         [](std::string& a, const ZipLayout& l) { Put64(a, l.locator + 8, l.directory); }, ZipFault::BadZip64Records},
        {"ZIP64 end record's signature", zip64, [](std::string& a, const ZipLayout& l) { a[l.zip64End] = 'X'; },
         ZipFault::BadZip64Records},
        {"ZIP64 end record's length", zip64, [](std::string& a, const ZipLayout& l) { Put64(a, l.zip64End + 4, 45); },
         ZipFault::BadZip64Records},
        {"end record's count disagreeing with the ZIP64 one", zip64,
         [](std::string& a, const ZipLayout& l) { SetCount(a, l, 1); }, ZipFault::BadZip64Records},
        {"ZIP64 directory offset past the end", zip64,
         [](std::string& a, const ZipLayout& l) { Put64(a, l.zip64End + 48, uint64_t(1) << 40); },
         ZipFault::DirectoryOutsideFile},
        {"ZIP64 count no directory of its size holds", zip64,
         [](std::string& a, const ZipLayout& l) {
             Put64(a, l.zip64End + 24, uint64_t(1) << 40);
             Put64(a, l.zip64End + 32, uint64_t(1) << 40);
         },
         ZipFault::ImpossibleCount},
        {"ZIP64 locator naming another disk", zip64, [](std::string& a, const ZipLayout& l) { Put32(a, l.locator + 4, 1); },
         ZipFault::MultiDisk},
        {"ZIP64 field too short for its markers", zip64,
         [](std::string& a, const ZipLayout& l) { Put16(a, l.entries[0] + 46 + Get16(a, l.entries[0] + 28) + 2, 16); },
         ZipFault::BadDirectoryEntry},
    };
    for (const Refusal& c : cases) {
        std::string archive = Fixture(L"small", c.base);
        c.edit(archive, LayoutOf(archive));
        bool readOutside = true;
        const ZipDirectory directory = Read(archive, &readOutside);
        EXPECT_EQ(directory.fault, c.fault) << c.label;
        EXPECT_TRUE(directory.members.empty()) << c.label;
        EXPECT_FALSE(readOutside) << c.label;
    }
}

TEST(ReadZipDirectory, ReadsAnArchiveBehindOtherDataWhenItsOffsetsCountFromTheFilesStart)
{
    std::string archive = Fixture(L"small", L"py-mixed.zip");
    const ZipLayout layout = LayoutOf(archive);
    const size_t prefix = 100;
    for (size_t entry : layout.entries)
        Put32(archive, entry + 42, Get32(archive, entry + 42) + prefix);
    Put32(archive, layout.end + 16, Get32(archive, layout.end + 16) + prefix);
    const ZipDirectory plain = Read(Fixture(L"small", L"py-mixed.zip"));
    archive.insert(0, "MZ" + std::string(prefix - 2, '\x90'));

    const ZipDirectory directory = Read(archive);
    ASSERT_EQ(directory.fault, ZipFault::None);
    ASSERT_EQ(directory.members.size(), plain.members.size());
    for (size_t index = 0; index < plain.members.size(); ++index) {
        EXPECT_EQ(directory.members[index].name, plain.members[index].name);
        EXPECT_EQ(directory.members[index].dataOffset, plain.members[index].dataOffset + prefix);
    }
}

TEST(ReadZipDirectory, ReadsAnArchiveWithoutMembers)
{
    const std::string empty("PK\x05\x06" + std::string(18, '\0'));
    bool readOutside = true;
    const ZipDirectory directory = Read(empty, &readOutside);
    EXPECT_EQ(directory.fault, ZipFault::None);
    EXPECT_TRUE(directory.members.empty());
    EXPECT_FALSE(readOutside);
}

TEST(ReadZipDirectory, DecodesNamesByTheirFlagTurningBackslashesToSlashes)
{
    ASSERT_EQ(::GetOEMCP(), 936u) << "names in code page 936 read as Chinese only on a Chinese system (make test runs one)";
    // py-cp936.zip holds its names in code page 936 unmarked; marked as UTF-8
    // the same bytes are not UTF-8 and must not read as Chinese.
    std::string archive = Fixture(L"small", L"py-cp936.zip");
    const ZipLayout layout = LayoutOf(archive);
    const size_t file = EntryNamed(archive, layout, "\xC4\xBF\xC2\xBC/\xCE\xC4\xBC\xFE.txt");
    const size_t entry = layout.entries[file];
    const size_t header = layout.headers[file];
    archive[entry + 46 + 4] = '\\';
    archive[header + 30 + 4] = '\\';
    ZipDirectory directory = Read(archive);
    ASSERT_EQ(directory.fault, ZipFault::None);
    EXPECT_EQ(directory.members[file].name, L"目录/文件.txt") << "'\\\\' read as '/'";
    EXPECT_FALSE(directory.members[file].directory);

    Put16(archive, entry + 8, static_cast<uint16_t>(Get16(archive, entry + 8) | kUtf8));
    Put16(archive, header + 6, static_cast<uint16_t>(Get16(archive, header + 6) | kUtf8));
    directory = Read(archive);
    ASSERT_EQ(directory.fault, ZipFault::None);
    EXPECT_NE(directory.members[file].name.find(L'\xFFFD'), std::wstring::npos) << Narrow(directory.members[file].name);
}

struct StrictCase {
    const wchar_t* file; // made by make_strict() in tests/archive/make_fixtures.py
    ZipFault fault;
    MemberFault memberFault;
    std::wstring member; // the member named, or for a read archive, the first member's name
};

TEST(ReadZipDirectory, RefusesAnArchiveWhoseRecordsDisagreeNamingTheMemberAndReadsWhatHonestWritersMake)
{
    const std::wstring app = L"app.dll";
    const ZipFault refused = ZipFault::InconsistentMember;
    const StrictCase cases[] = {
        {L"inconsistent\\local-name.zip", refused, MemberFault::LocalName, app},
        {L"inconsistent\\local-name-empty.zip", refused, MemberFault::LocalName, app},
        {L"inconsistent\\local-flags.zip", refused, MemberFault::LocalFlags, app},
        {L"inconsistent\\local-method.zip", refused, MemberFault::LocalMethod, app},
        {L"inconsistent\\local-crc.zip", refused, MemberFault::LocalCrc, app},
        {L"inconsistent\\local-packed-size.zip", refused, MemberFault::LocalPackedSize, app},
        {L"inconsistent\\local-size.zip", refused, MemberFault::LocalSize, app},
        {L"inconsistent\\local-zip64-size.zip", refused, MemberFault::LocalSize, app},
        {L"inconsistent\\local-extra-malformed.zip", refused, MemberFault::LocalExtraMalformed, app},
        {L"inconsistent\\descriptor-missing.zip", refused, MemberFault::DescriptorMissing, app},
        {L"inconsistent\\descriptor-differs.zip", refused, MemberFault::DescriptorDiffers, app},
        {L"inconsistent\\descriptor-local-crc.zip", refused, MemberFault::LocalCrc, app},
        {L"inconsistent\\name-nul.zip", refused, MemberFault::ControlCharacter, std::wstring(L"app\0.dll", 8)},
        {L"inconsistent\\name-control.zip", refused, MemberFault::ControlCharacter, L"app\x1B.dll"},
        {L"inconsistent\\bytes-in-front.zip", ZipFault::BytesInFront, MemberFault::None, L""},
        {L"ok-descriptor-plain4.zip", ZipFault::None, MemberFault::None, app},
        {L"ok-descriptor-sig8.zip", ZipFault::None, MemberFault::None, app},
        {L"ok-descriptor-true-values.zip", ZipFault::None, MemberFault::None, app},
        {L"ok-padded.zip", ZipFault::None, MemberFault::None, app},
        // Names without the UTF-8 flag: UTF-8 from Unix; a Unicode Path block
        // made for the stored bytes; else the OEM code page.
        {L"ok-unix-utf8-name.zip", ZipFault::None, MemberFault::None, L"发布/说明.txt"},
        {L"ok-unicode-path.zip", ZipFault::None, MemberFault::None, L"新名 ✓.txt"},
        {L"ok-unicode-path-stale.zip", ZipFault::None, MemberFault::None, L"旧名.txt"},
    };
    ASSERT_EQ(::GetOEMCP(), 936u) << "names in code page 936 read as Chinese only on a Chinese system (make test runs one)";
    for (const StrictCase& c : cases) {
        SCOPED_TRACE(Narrow(c.file));
        const std::string archive = Fixture(L"small", c.file);
        MemorySource source(archive.data(), archive.size());
        const ZipDirectory directory = ReadZipDirectory(source);
        EXPECT_FALSE(source.ReadOutside());
        EXPECT_EQ(directory.fault, c.fault);
        EXPECT_EQ(directory.memberFault, c.memberFault);
        if (c.fault != ZipFault::None) {
            EXPECT_TRUE(directory.members.empty());
            EXPECT_EQ(directory.faultMember, c.fault == refused ? c.member : L"");
            continue;
        }
        ASSERT_FALSE(directory.members.empty());
        EXPECT_EQ(directory.members[0].name, c.member);
        for (const ZipMember& member : directory.members)
            EXPECT_EQ(CheckMember(source, member).state, MemberState::Intact) << Narrow(member.name);
    }
}

TEST(ReadZipDirectory, RefusesALocalHeaderThatDisagreesInAnyOfItsFieldsBeforeADescriptor)
{
    // py-descriptor.zip: descriptors after deflated and stored members; each
    // local header's field set to a value no reader may take as the same.
    const std::string base = Fixture(L"small", L"py-descriptor.zip");
    const ZipLayout layout = LayoutOf(base);
    struct FieldCase {
        const char* label;
        size_t offset; // in the local header
        uint32_t value;
        bool wide;     // a 32-bit field
        MemberFault fault;
    };
    const FieldCase cases[] = {
        {"encryption flag", 6, 0x0009, false, MemberFault::LocalFlags},
        {"method", 8, 12, false, MemberFault::LocalMethod},
        {"CRC-32 neither zero nor true", 14, 1, true, MemberFault::LocalCrc},
        {"packed size neither zero nor true", 18, 1, true, MemberFault::LocalPackedSize},
        {"size neither zero nor true", 22, 1, true, MemberFault::LocalSize},
        {"size a marker without a ZIP64 block", 22, 0xFFFFFFFF, true, MemberFault::LocalSize},
    };
    for (size_t member = 0; member < layout.headers.size(); ++member) {
        for (const FieldCase& c : cases) {
            std::string archive = base;
            const size_t header = layout.headers[member];
            if (c.wide)
                Put32(archive, header + c.offset, c.value);
            else
                Put16(archive, header + c.offset, static_cast<uint16_t>(c.value));
            const ZipDirectory directory = Read(archive);
            EXPECT_EQ(directory.fault, ZipFault::InconsistentMember) << c.label << ", member " << member;
            EXPECT_EQ(directory.memberFault, c.fault) << c.label << ", member " << member;
        }
    }
}

} // namespace
