// Ids the framework itself uses: its commands and its string-table texts.
// Plain #defines, so that the resource compiler reads them too.
#pragma once

#define ID_HELP 0xE146

#define AFX_IDS_APP_TITLE 0xE000
#define AFX_IDS_UNNAMED_FILE 0xF006
#define AFX_IDP_FAILED_MEMORY_ALLOC 0xF023
#define AFX_IDP_FAILED_TO_LAUNCH_HELP 0xF107
// The text for a file error is this id plus the error's cause (0 to 14).
#define AFX_IDP_FILE_NONE 0xF1A0
