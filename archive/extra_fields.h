// The extra field of a header: a run of blocks, each an id, the length of
// its data and the data. The ZIP64 block among them holds the 64-bit values
// of the fields that hold the marker.
#pragma once

#include <cstddef>
#include <cstdint>

struct ExtraBlock {
    const unsigned char* data = nullptr; // null when there is no such block
    size_t length = 0;
};

// Finds the first block with `id`; false when a block runs past the end of
// the extra field (a few bytes too few for a block header at its end, as
// aligning writers leave them, are not a block).
bool FindExtraBlock(const unsigned char* extra, size_t length, uint16_t id, ExtraBlock& found);

// Takes the ZIP64 block's next value of `width` bytes at `at` into `value`,
// moving `at` past it; false when the block ends first.
bool TakeZip64Value(const ExtraBlock& block, size_t& at, size_t width, uint64_t& value);
