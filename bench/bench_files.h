// The benchmark's fixture folders and the plain file work it times or checks.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Checksums by file name.
using CrcTable = std::map<std::wstring, uint32_t>;

struct FixtureFolder {
    std::wstring path;               // Windows path of the folder
    std::vector<std::wstring> names; // its fixture files, in creation order
    size_t fileSize = 0;

    uint64_t TotalBytes() const { return uint64_t(fileSize) * names.size(); }
};

// Creates the folder unless it is there; throws std::runtime_error when it
// cannot.
void CreateFolder(const std::wstring& folder);

// Reads the whole file with one request into `buffer`, which must hold it:
// opened and read as the file checksum does. Returns the bytes delivered.
size_t ReadWholeFile(const std::wstring& path, std::vector<BYTE>& buffer);

// Writes the whole file at once, replacing one that is there; throws
// std::runtime_error on failure.
void WriteWholeFile(const std::wstring& path, const std::vector<BYTE>& bytes);
// A small file's bytes ("" when it cannot be read), and writing one whole;
// the latter throws std::runtime_error on failure.
std::string ReadSmallFile(const std::wstring& path);
void WriteSmallFile(const std::wstring& path, const std::string& bytes);
// As WriteSmallFile, through `path`.part: a reader never finds it half written.
void WriteFileWhole(const std::wstring& path, const std::string& bytes);

// The entry lines "name;checksum" of a manifest written by GenerateCrcFile.
CrcTable ReadManifestEntries(const std::wstring& manifestPath);

// Pairs "8 hex digits" with a known file name on the lines of a peer's
// report (7-Zip's table, RHash's SFV lines).
CrcTable ParseHexReport(const std::string& report, const CrcTable& known);

// Throws std::runtime_error when `found` does not give every file of
// `expected` its checksum; `who` names the source in the message.
void CheckChecksums(const CrcTable& found, const CrcTable& expected, const char* who);

// Seconds from a monotonic clock.
double Now();
// Bytes in MiB, for reports.
double MiB(size_t bytes);

// Text conversions for messages and host command lines.
std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);
