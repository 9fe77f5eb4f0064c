// A whole ZIP archive, end to end: the end records, the central directory,
// every local header and data descriptor, then every member checked
// (stored, deflate through zlib, Deflate64 through our own decoder; a
// Deflate64 member read out as well). The properties are those the
// Wine-hosted campaign checks (tests/fuzz/archive_properties); a broken one
// aborts. The custom mutator adds that campaign's structure-aware changes
// (local headers made to disagree, data descriptors, extra blocks, ZIP64
// fields, names, Deflate64 streams) to libFuzzer's own.
#include "archive_mutations.h"
#include "archive_properties.h"
#include "property.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    RequireHolds(CheckArchiveInput(bytes, data).failure);
    return 0;
}

#ifndef QUILLFEN_NO_CUSTOM_MUTATOR
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    // Half the time libFuzzer's own changes, which its coverage feedback
    // steers best; otherwise the format's.
    if (seed % 2 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    static ArchiveMutator mutator({}, 0);
    std::string input(reinterpret_cast<const char*>(data), size);
    mutator.Keep(input); // a base for later splices
    mutator.Mutate(input, seed);
    if (input.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, input.data(), input.size());
    return input.size();
}
#endif
