// The benchmark's fixtures that take long to make are made whole or not at
// all: each is built under its own name with ".part" added and put in place
// when it is done, so that one left behind by an interrupted run is made
// again, never used. Making one says so as it goes, with its size; one that
// is there is kept for later runs.
#pragma once

#include "bench_files.h"
#include "host_tool.h"

#include <cstdint>
#include <functional>
#include <string>

// Makes the fixture `path`, a file or a folder, unless it is there: `make`
// builds it at the path it is given (`path` with ".part"), which then takes
// its place. `what` says what is made, for the line that announces it.
// Returns true when it was made now; what `make` throws goes on up, the
// unfinished fixture removed.
bool MakeFixture(const std::wstring& path, const std::string& what,
                 const std::function<void(const std::wstring& partial)>& make);

// Makes `path` hold `count` files named prefix0000.zip, prefix0001.zip, ...
// of `fileSize` pseudo-random bytes each (distinct per file and seed), the
// folder made whole (MakeFixture), saying so. One that is there is kept, a
// file of the wrong length in it written again, so a second run writes
// nothing. Returns the folder; `written` receives how many files were made.
FixtureFolder PrepareFixture(const std::wstring& path, const wchar_t* prefix, int count, size_t fileSize,
                             uint32_t seed, int& written);

// The fixtures' lines name them by their path under `root`.
void NameFixturesFrom(const std::wstring& root);

// Prints a line about the fixture being made at `path`.
void FixtureNote(const std::wstring& path, const std::string& text);

// For a host command that makes `partial`: every half minute, how far it is.
Progress FixtureProgress(const std::wstring& partial);

// The bytes of a file, or of every file below a folder.
uint64_t BytesOf(const std::wstring& path);

// Deletes a file, or a folder with all it holds; nothing when it is not there.
void RemovePath(const std::wstring& path);

// "641 MB": bytes for the report's lines (MB = 10^6 bytes).
std::string Megabytes(uint64_t bytes);
