#include "archive/entry_meaning.h"

#include "archive/extra_meaning.h"
#include "archive/extracted_path.h"
#include "archive/member_name.h"
#include "archive/zip_records.h"
#include "formats/file_names.h"

#include <algorithm>

namespace {

using namespace zip;

EntryMeaning Inconsistent(MemberFault fault)
{
    return {ZipFault::InconsistentMember, fault, {}};
}

std::wstring WithSlashes(std::wstring name)
{
    std::replace(name.begin(), name.end(), L'\\', L'/');
    return name;
}

} // namespace

EntryMeaning CheckEntryMeaning(const unsigned char* entry, ZipMember& member)
{
    const unsigned char* extra = entry + central::kSize + member.storedName.size();
    const size_t extraLength = Le16(entry + central::kExtraLength);
    if (RepeatsExtraId(extra, extraLength))
        return Inconsistent(MemberFault::CentralExtraRepeated);
    ExtraBlock unicodePath;
    if (FindUnicodePath(member.storedName, extra, extraLength, unicodePath))
        member.unicodePath.assign(reinterpret_cast<const char*>(unicodePath.data), unicodePath.length);
    std::wstring renamed;
    if ((member.flags & kFlagUtf8) && UnicodePathNames(member.storedName, extra, extraLength, renamed) &&
        WithSlashes(renamed) != member.name)
        return Inconsistent(MemberFault::UnicodePathDiffers);

    std::vector<std::wstring> readings = NameReadings(member.storedName, member.flags, extra, extraLength);
    readings.insert(readings.begin(), member.name); // ours first
    member.paths.clear();
    for (const std::wstring& reading : readings) {
        if (names::HoldsArchiveControlCharacter(reading))
            return Inconsistent(MemberFault::ControlCharacter);
        std::wstring path;
        if (!ExtractedPath(reading, path))
            return {ZipFault::UnsafeName, MemberFault::None, reading};
        if (std::find(member.paths.begin(), member.paths.end(), path) == member.paths.end())
            member.paths.push_back(std::move(path));
    }
    return {};
}
