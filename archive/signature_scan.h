// Looking through a run of an archive's bytes for records' signatures that
// a reader walking the file from the front could stop at.
#pragma once

#include "archive/source_window.h"

#include <cstdint>
#include <initializer_list>

// Where, counted from `from`, the first of `signatures` lies wholly inside
// the `length` bytes at `from`; `length` when none does. Reads through the
// window a piece at a time; the caller has made sure the bytes lie inside
// the source.
uint64_t FindSignature(SourceWindow& window, uint64_t from, uint64_t length, std::initializer_list<uint32_t> signatures);
