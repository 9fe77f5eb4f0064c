// Message maps: each class that handles messages declares a table of
// (message, notification code, control id, handler) rows and names the
// table of its base class. Dispatch walks a class's table, then its base's.
#pragma once

#include <windows.h>

class CCmdTarget;

// How a row's handler is called.
enum class AfxSig {
    Command,       // void ()         : WM_COMMAND from a control or menu
    SysCommand,    // void (UINT, LPARAM) : WM_SYSCOMMAND
    Paint,         // void ()         : WM_PAINT
    QueryDragIcon, // HCURSOR ()      : WM_QUERYDRAGICON
    Message,       // LRESULT (WPARAM, LPARAM) : any other message, its result as the window's
};

using AfxPmsg = void (CCmdTarget::*)();
using AfxPmsgSysCommand = void (CCmdTarget::*)(UINT, LPARAM);
using AfxPmsgQueryDragIcon = HCURSOR (CCmdTarget::*)();
using AfxPmsgMessage = LRESULT (CCmdTarget::*)(WPARAM, LPARAM);

// One row; of the handlers only the one that `nSig` names is set.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    AfxSig nSig;
    AfxPmsg pfn;
    AfxPmsgSysCommand pfnSysCommand;
    AfxPmsgQueryDragIcon pfnQueryDragIcon;
    AfxPmsgMessage pfnMessage;

    bool IsEnd() const
    {
        return pfn == nullptr && pfnSysCommand == nullptr && pfnQueryDragIcon == nullptr && pfnMessage == nullptr;
    }
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }
    static const AFX_MSGMAP* GetThisMessageMap();

    // Finds the row for a message in this object's tables; null when none.
    const AFX_MSGMAP_ENTRY* FindEntry(UINT message, UINT code, UINT id) const;
    // Calls the handler of a WM_COMMAND row; false when no row matches.
    bool DispatchCommand(UINT code, UINT id);
};

#define DECLARE_MESSAGE_MAP()                                                                                          \
public:                                                                                                                \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                      \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }                                  \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                    \
    {                                                                                                                  \
        using ThisClass [[maybe_unused]] = theClass;                                                                   \
        using TheBaseClass = baseClass;                                                                                \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                                                              \
    {0, 0, 0, AfxSig::Command, nullptr, nullptr, nullptr, nullptr}                                                     \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries};                                         \
    return &map;                                                                                                       \
    }

// Handlers are members of the declaring class; the table holds them as
// members of the root class, which is sound because a row is only ever
// called on an object of the class that declared it.
#define ON_COMMAND(id, memberFn)                                                                                       \
    {WM_COMMAND, 0, (UINT)(id), AfxSig::Command, static_cast<AfxPmsg>(&ThisClass::memberFn), nullptr, nullptr, nullptr},
#define ON_BN_CLICKED(id, memberFn)                                                                                    \
    {WM_COMMAND, BN_CLICKED, (UINT)(id), AfxSig::Command, static_cast<AfxPmsg>(&ThisClass::memberFn), nullptr, nullptr, nullptr},
#define ON_EN_CHANGE(id, memberFn)                                                                                     \
    {WM_COMMAND, EN_CHANGE, (UINT)(id), AfxSig::Command, static_cast<AfxPmsg>(&ThisClass::memberFn), nullptr, nullptr, nullptr},
#define ON_WM_SYSCOMMAND()                                                                                             \
    {WM_SYSCOMMAND, 0, 0, AfxSig::SysCommand, nullptr, static_cast<AfxPmsgSysCommand>(&ThisClass::OnSysCommand), nullptr, nullptr},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, AfxSig::Paint, static_cast<AfxPmsg>(&ThisClass::OnPaint), nullptr, nullptr, nullptr},
#define ON_WM_QUERYDRAGICON()                                                                                          \
    {WM_QUERYDRAGICON, 0, 0, AfxSig::QueryDragIcon, nullptr, nullptr,                                                  \
     static_cast<AfxPmsgQueryDragIcon>(&ThisClass::OnQueryDragIcon), nullptr},
// Any message, handled by `LRESULT memberFn(WPARAM, LPARAM)`: a dialog
// returns the result as the message's own (WM_CTLCOLOR*) or through
// DWLP_MSGRESULT (the rest, WM_NOTIFY among them).
#define ON_MESSAGE(message, memberFn)                                                                                  \
    {(UINT)(message), 0, 0, AfxSig::Message, nullptr, nullptr, nullptr,                                                \
     static_cast<AfxPmsgMessage>(&ThisClass::memberFn)},
