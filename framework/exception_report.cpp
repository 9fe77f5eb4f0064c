#include "framework/exception_report.h"

#include "framework/afx_ids.h"

CString ExceptionReportText(CException* error)
{
    CString text;
    if (auto* fileError = dynamic_cast<CFileException*>(error)) {
        const int cause = fileError->m_cause >= CFileException::none && fileError->m_cause <= CFileException::endOfFile
                              ? fileError->m_cause
                              : CFileException::genericException;
        text.LoadString(AFX_IDP_FILE_NONE + static_cast<UINT>(cause));
        CString fileName = fileError->m_strFileName;
        if (fileName.IsEmpty())
            fileName.LoadString(AFX_IDS_UNNAMED_FILE);
        text.Replace(L"%1", fileName);
        return text;
    }
    text.LoadString(AFX_IDP_FAILED_MEMORY_ALLOC);
    return text;
}

UINT ExceptionReportType(CException* error)
{
    if (dynamic_cast<CFileException*>(error) != nullptr)
        return MB_ICONSTOP;
    return MB_ICONEXCLAMATION | MB_SYSTEMMODAL;
}
