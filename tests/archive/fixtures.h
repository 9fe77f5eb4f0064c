// The archives that tests/archive/make_fixtures.py made, and what each
// writer was given for them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// The folder given on the command line.
extern std::wstring g_fixtureFolder;

// The path of a fixture: `kind` is "small" or "large".
std::wstring FixturePath(const wchar_t* kind, const std::wstring& file);

struct ListedMember {
    uint64_t size = 0;
    uint32_t crc = 0;
};

// The members listed beside an archive (its .tsv file), by name; empty when
// there is no listing.
std::map<std::wstring, ListedMember> ListingOf(const std::wstring& archivePath);
