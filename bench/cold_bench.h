// The large folder read from disk: the page cache emptied before each run,
// generation on the default workers, on one, the dialog's way, the shipped
// 32-bit filecrc.exe (where it is timed) and 7z h taking turns.
#pragma once

#include "bench_files.h"
#include "bench_options.h"
#include "host_tool.h"
#include "report.h"

// Measures and prints the cold lines and their closing lines.
void RunColdPart(Report& report, const std::wstring& root, const FixtureFolder& large, const CrcTable& expected,
                 const PeerRunner& peers, const Options& options);
