// Dialog data exchange: moves values between a dialog's controls and its
// members, in the direction that CDataExchange::m_bSaveAndValidate names.
#pragma once

#include "framework/cstring.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate; // TRUE: members from controls
};

// Edit box text <-> string, whole and untrimmed.
void DDX_Text(CDataExchange* pDX, int id, CString& value);
// Radio-button group starting at `id` <-> index of the checked button (-1: none).
void DDX_Radio(CDataExchange* pDX, int id, int& value);
