// The text with which a framework exception is reported to the user.
#pragma once

#include "framework/exceptions.h"

// For a file error: the string-table text of its cause with "%1" replaced
// by the file's full path (or the unnamed-file text). For memory
// exhaustion: the out-of-memory text.
CString ExceptionReportText(CException* error);
// The message-box type of that report: stop icon for a file error,
// exclamation and system-modal for memory exhaustion.
UINT ExceptionReportType(CException* error);
