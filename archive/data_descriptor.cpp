#include "archive/data_descriptor.h"

#include "archive/zip_records.h"

namespace {

using namespace zip;

struct Layout {
    bool signature;
    size_t sizeWidth;
};
// The shorter forms first: a longer one that agrees as well adds only bytes
// no reader looks at.
constexpr Layout kLayouts[] = {{true, 4}, {true, 8}, {false, 4}, {false, 8}};
constexpr size_t kShortest = 12;

size_t LengthOf(const Layout& layout)
{
    return (layout.signature ? 4 : 0) + 4 + 2 * layout.sizeWidth;
}

uint64_t SizeAt(const unsigned char* at, size_t width)
{
    return width == 8 ? Le64(at) : Le32(at);
}

bool Agrees(const unsigned char* bytes, const Layout& layout, const ZipMember& member)
{
    if (layout.signature && Le32(bytes) != descriptor::kSignature)
        return false;
    const unsigned char* at = bytes + (layout.signature ? 4 : 0);
    return Le32(at) == member.crc && SizeAt(at + 4, layout.sizeWidth) == member.packedSize &&
           SizeAt(at + 4 + layout.sizeWidth, layout.sizeWidth) == member.size;
}

// Whether a record of the archive, rather than a descriptor, comes next.
bool RecordFollows(const unsigned char* bytes)
{
    const uint32_t signature = Le32(bytes);
    return signature == local::kSignature || signature == central::kSignature;
}

} // namespace

MemberFault CheckDataDescriptor(SourceWindow& window, const ZipMember& member, uint64_t limit, uint64_t& length)
{
    const uint64_t at = member.dataOffset + member.packedSize;
    const uint64_t room = limit - at;
    if (room < kShortest)
        return MemberFault::DescriptorMissing;
    // The layout that fills the room to the next record, when one agrees
    // (the layouts' lengths differ); else the shortest that agrees, the rest
    // being bytes no record explains.
    const Layout* taken = nullptr;
    for (const Layout& layout : kLayouts) {
        const size_t candidate = LengthOf(layout);
        if (candidate > room || !Agrees(window.Bytes(at, candidate), layout, member))
            continue;
        if (taken == nullptr || candidate == room)
            taken = &layout;
    }
    if (taken != nullptr) {
        length = LengthOf(*taken);
        return MemberFault::None;
    }
    return RecordFollows(window.Bytes(at, 4)) ? MemberFault::DescriptorMissing : MemberFault::DescriptorDiffers;
}
