// What a report names besides its findings: the path checked as it was
// given, when the check began and which program, of which version, made it.
#pragma once

#include "framework/cstring.h"

struct ReportStamp {
    CString path;
    CString time;    // local, with its offset from UTC: "2026-12-18T14:30:05+08:00"
    CString program; // "filecrc", "filecrcw"
    CString version; // "1.0.0.1"
};

// `path` checked by `program` now.
ReportStamp StampNow(const CString& path, const wchar_t* program);
