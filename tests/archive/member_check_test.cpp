// Checking members: damaged contents, methods and encryption are told apart,
// and no member's contents are taken past its recorded length. The archives
// are changed in both records of a member, so that they agree.
#include "archive/member_check.h"
#include "archive/memory_source.h"
#include "archive/zip_directory.h"
#include "fixtures.h"
#include "temp_folder.h"
#include "zip_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>

namespace {

struct Checked {
    ZipFault fault = ZipFault::None;
    MemberCheck check;
    uint64_t recorded = 0;  // the member's recorded length
    uint64_t reported = 0;  // the most that progress reported
    bool readOutside = true;
};

// Reads `archive`'s directory and checks the member stored as `name`.
Checked CheckNamed(const std::string& archive, const std::wstring& name)
{
    Checked result;
    MemorySource source(archive.data(), archive.size());
    const ZipDirectory directory = ReadZipDirectory(source);
    result.fault = directory.fault;
    for (const ZipMember& member : directory.members)
        if (member.name == name) {
            result.recorded = member.size;
            result.check = CheckMember(source, member, [&result](uint64_t bytes) { result.reported = bytes; });
        }
    result.readOutside = source.ReadOutside();
    return result;
}

struct Damage {
    const char* label;
    const char* member; // as stored
    // Changes the archive, given the member's central entry and data offsets.
    std::function<void(std::string& archive, size_t entry, size_t data)> edit;
    MemberState state;
    DamageKind damage;
};

void AddToField(std::string& archive, size_t at, int32_t change)
{
    Put32(archive, at, static_cast<uint32_t>(Get32(archive, at) + change));
}

// Gives the local header at `header` the flags, method, CRC-32 and sizes of
// the central entry at `entry`: a member recorded so in both its records
// (its local header two bytes earlier in each).
void MirrorToLocalHeader(std::string& archive, size_t entry, size_t header)
{
    Put16(archive, header + 6, Get16(archive, entry + 8));
    Put16(archive, header + 8, Get16(archive, entry + 10));
    for (size_t field : {16, 20, 24})
        Put32(archive, header + field - 2, Get32(archive, entry + field));
}

TEST(CheckMember, TellsDamagedContentsMethodsAndEncryptionApart)
{
    const auto none = [](std::string&, size_t, size_t) {};
    const auto method = [](uint16_t value) { return [value](std::string& a, size_t e, size_t) { Put16(a, e + 10, value); }; };
    const auto flags = [](uint16_t value) {
        return [value](std::string& a, size_t e, size_t) { Put16(a, e + 8, static_cast<uint16_t>(Get16(a, e + 8) | value)); };
    };
    const char* deflated = "data/table.bin";
    const char* stored = "readme.txt";
    const Damage cases[] = {
        {"untouched deflated", deflated, none, MemberState::Intact, DamageKind::None},
        {"untouched stored", stored, none, MemberState::Intact, DamageKind::None},
        {"untouched and empty", "empty.txt", none, MemberState::Intact, DamageKind::None},
        {"deflated CRC changed", deflated, [](std::string& a, size_t e, size_t) { AddToField(a, e + 16, 1); },
         MemberState::Damaged, DamageKind::CrcDiffers},
        {"stored CRC changed", stored, [](std::string& a, size_t e, size_t) { AddToField(a, e + 16, 1); },
         MemberState::Damaged, DamageKind::CrcDiffers},
        {"deflated length one more", deflated, [](std::string& a, size_t e, size_t) { AddToField(a, e + 24, 1); },
         MemberState::Damaged, DamageKind::TooShort},
        {"deflated length one less", deflated, [](std::string& a, size_t e, size_t) { AddToField(a, e + 24, -1); },
         MemberState::Damaged, DamageKind::TooLong},
        {"deflated length zero", deflated, [](std::string& a, size_t e, size_t) { Put32(a, e + 24, 0); },
         MemberState::Damaged, DamageKind::TooLong},
        {"stored length one more", stored, [](std::string& a, size_t e, size_t) { AddToField(a, e + 24, 1); },
         MemberState::Damaged, DamageKind::TooShort},
        {"stored length one less", stored, [](std::string& a, size_t e, size_t) { AddToField(a, e + 24, -1); },
         MemberState::Damaged, DamageKind::TooLong},
        {"deflate block of no type", deflated, [](std::string& a, size_t, size_t d) { a[d] = '\xFF'; },
         MemberState::Damaged, DamageKind::BadData},
        {"encrypted", deflated, flags(0x0001), MemberState::Encrypted, DamageKind::None},
        {"strongly encrypted", deflated, flags(0x0041), MemberState::Encrypted, DamageKind::None},
        {"method 12 (bzip2)", deflated, method(12), MemberState::UnsupportedMethod, DamageKind::None},
        {"method 14 (LZMA)", deflated, method(14), MemberState::UnsupportedMethod, DamageKind::None},
        {"method 99 (AES)", deflated, method(99), MemberState::UnsupportedMethod, DamageKind::None},
        {"method 99, encrypted", deflated,
         [&](std::string& a, size_t e, size_t d) {
             method(99)(a, e, d);
             flags(0x0001)(a, e, d);
         },
         MemberState::Encrypted, DamageKind::None},
    };
    const std::string base = ReadFileBytes(FixturePath(L"small", L"py-mixed.zip"));
    const ZipLayout layout = LayoutOf(base);
    for (const Damage& c : cases) {
        std::string archive = base;
        const size_t index = EntryNamed(base, layout, c.member);
        const size_t header = layout.headers[index];
        c.edit(archive, layout.entries[index], header + 30 + Get16(base, header + 26) + Get16(base, header + 28));
        MirrorToLocalHeader(archive, layout.entries[index], header);
        const std::string name(c.member);
        const Checked checked = CheckNamed(archive, std::wstring(name.begin(), name.end()));
        ASSERT_EQ(checked.fault, ZipFault::None) << c.label;
        EXPECT_EQ(checked.check.state, c.state) << c.label;
        EXPECT_EQ(checked.check.damage, c.damage) << c.label;
        EXPECT_LE(checked.check.length, checked.recorded) << c.label;
        EXPECT_LE(checked.reported, checked.recorded) << c.label;
        EXPECT_FALSE(checked.readOutside) << c.label;
    }
}

TEST(CheckMember, StopsAMemberThatInflatesToMoreThanItsRecordedLength)
{
    // 32 MiB of zeros deflated to a few KiB, recorded as 1,000 bytes long.
    std::string archive = ReadFileBytes(FixturePath(L"large", L"py-zeros.zip"));
    const ZipLayout layout = LayoutOf(archive);
    Put32(archive, layout.entries[0] + 24, 1000);
    MirrorToLocalHeader(archive, layout.entries[0], layout.headers[0]);

    const Checked checked = CheckNamed(archive, L"zeros-32m.bin");
    ASSERT_EQ(checked.fault, ZipFault::None);
    EXPECT_EQ(checked.check.state, MemberState::Damaged);
    EXPECT_EQ(checked.check.damage, DamageKind::TooLong);
    EXPECT_EQ(checked.check.length, 1000u);
    EXPECT_EQ(checked.reported, 1000u);
    EXPECT_EQ(checked.check.crc, 0x060B1780u) << "the CRC-32 of the 1,000 zero bytes taken";
}

TEST(CheckMember, CallsADeflateStreamCutShortBadData)
{
    // Recorded so in an archive, the bytes cut off would lie between two
    // records, and the directory is refused; the member alone is damaged.
    const std::string archive = ReadFileBytes(FixturePath(L"small", L"py-mixed.zip"));
    MemorySource source(archive.data(), archive.size());
    const ZipDirectory directory = ReadZipDirectory(source);
    ASSERT_EQ(directory.fault, ZipFault::None);
    const auto table = std::find_if(directory.members.begin(), directory.members.end(),
                                    [](const ZipMember& member) { return member.name == L"data/table.bin"; });
    ASSERT_NE(table, directory.members.end());
    ZipMember cut = *table;
    cut.packedSize -= 50;
    const MemberCheck check = CheckMember(source, cut);
    EXPECT_EQ(check.state, MemberState::Damaged);
    EXPECT_EQ(check.damage, DamageKind::BadData);
    EXPECT_LT(check.length, cut.size);
}

TEST(CheckMember, CallsADataOutsideTheSourceDamagedWithoutReadingIt)
{
    const std::string archive = ReadFileBytes(FixturePath(L"small", L"py-mixed.zip"));
    MemorySource source(archive.data(), archive.size());
    ZipMember member;
    member.method = 0;
    member.size = 10;
    member.packedSize = 10;
    member.dataOffset = archive.size() - 5;
    const MemberCheck check = CheckMember(source, member);
    EXPECT_EQ(check.state, MemberState::Damaged);
    EXPECT_EQ(check.damage, DamageKind::BadData);
    EXPECT_FALSE(source.ReadOutside());
}

} // namespace
