// CDialog: a modal dialog built from a dialog template of the program's
// resources, or a child dialog (a template with WS_CHILD) inside another
// window. Its window procedure dispatches through the message maps and
// hands every framework exception that leaves a handler to the application.
#pragma once

#include "framework/data_exchange.h"
#include "framework/wnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDHelp(templateId), m_pParentWnd(parent) {}
    ~CDialog() override = default;

    // Runs the dialog until it ends; the value given to EndDialog, or -1
    // when the window cannot be created.
    INT_PTR DoModal();
    void EndDialog(int result) { ::EndDialog(m_hWnd, result); }
    // Creates the dialog as the child `id` of `parent`, at the template's
    // place in the parent's client area; false when it cannot be created.
    // The parent's destruction destroys it.
    bool CreateChild(HWND parent, int id);

    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange*) {}
    // TRUE: members from controls; FALSE: controls from members.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

protected:
    virtual void OnOK();
    virtual void OnCancel();
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    // From a message handler: the system handles the message as well, as
    // though no handler had taken it.
    void Default() { m_bDefaultHandling = true; }

    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL InitDialog();

    UINT m_nIDHelp;
    CWnd* m_pParentWnd;
    // The current message's handling was passed to the system.
    bool m_bDefaultHandling = false;
};
