// The core's operations as the benchmark runs them, and the memory that one
// of them takes, measured in a child process of its own.
#pragma once

#include "manifest/manifest_diff.h"
#include "release/verify.h"

#include <cstddef>
#include <string>

// How many workers the console tool takes by default: one per processor.
unsigned DefaultWorkers();

// One GenerateCrcFile over the folder (ZIP packages): with `workers`, as
// filecrc generate does it (that many workers); with 0, the dialog's way,
// each file read whole in turn. The framework's exceptions become
// std::runtime_error.
void Generate(const std::wstring& folder, unsigned workers = 0);

// One verification as filecrc verify does it: ReadManifestFile, then
// VerifyFolder over every entry, on `workers` (0 counts as one). A
// manifest that cannot be used gives the line at fault in `faultLine` and
// checks nothing.
VerifyCounts Verify(const std::wstring& folder, int& faultLine, unsigned workers = 0);

// Seconds for one verification of `folder` (as Verify), which must find all
// of its `files` listed files matching; throws std::runtime_error otherwise.
double TimeMatchingVerification(const std::wstring& folder, size_t files, unsigned workers = 0);

// Seconds for one verification of `folder` through the SFV file `list` as
// filecrc verify LIST does it: ReadSfvManifest, the padded names resolved,
// VerifyFolder; it must find all of its `files` listed files matching.
double TimeMatchingSfvVerification(const std::wstring& folder, const std::wstring& list, size_t files,
                                   unsigned workers);

struct MemoryUse {
    size_t atStart = 0; // working set before the operation
    size_t peak = 0;    // peak working set of the process
    int faultLine = 0;  // for a verification: the manifest's line at fault, or 0
    int differences = 0; // for a diff: the names changed, added or removed
    double seconds = 0;
};

// One comparison as filecrc diff does it: ReadManifestFile of
// `folder`\old and `folder`\new, then DiffManifests; throws
// std::runtime_error when either cannot be used.
DiffCounts DiffReleases(const std::wstring& folder);

// Runs one generation ("generate"), verification ("verify") or comparison
// ("diff") over `folder` in a child process of this program, generation and
// verification as filecrc does them (the default count of workers), and
// returns what it took.
MemoryUse MeasureInChild(const wchar_t* operation, const std::wstring& folder, const std::wstring& scratch);

// The child's side: `generate_bench --memory OPERATION FOLDER RESULT`.
int RunMemoryChild(const std::wstring& operation, const std::wstring& folder, const std::wstring& result);
