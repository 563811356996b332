#pragma once
// IUserInteraction, the client's callback interface that the session calls for everything that
// needs a person (messages, questions, prompts, choices, file dialogs, views, commands by name,
// data-change notices), with its enumerations and dispatch ids. Implemented by the client; the
// session holds one counted pointer to it. IUserInteraction2, which a client may offer beside it
// (the session asks with QueryInterface), adds the choice that says whether its start entry is
// the module's preselection.

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

struct IRecordBuffer;
struct IViewBase;
struct IVantrelFolder;
struct IVantrelSelection;

enum UI_ASKQ_ENUM : LONG {
    UI_ASKQ_ENUM_1 = 0,
    UI_ASKQ_ENUM_2 = 1,
    UI_ASKQ_ENUM_3 = 2,
    UI_ASKQ_ENUM_ERR = 1024,
};

enum UI_FILE_DIALOG_FLAG : LONG {
    UI_FDF_OpenExisting = 1,
    UI_FDF_OpenOrNew = 2,
    UI_FDF_OpenConfirmNew = 4,
    UI_FDF_SaveAs = 8,
    UI_FDF_SaveAsConfirmOverwrite = 16,
    UI_FDF_SelectDirectory = 32,
    UI_FDF_ERROR = 1024,
};

// {5BC0FE82-E21D-4DC7-8D94-BD3007AAE057}
inline constexpr IID IID_IUserInteraction = {
    0x5BC0FE82, 0xE21D, 0x4DC7, {0x8D, 0x94, 0xBD, 0x30, 0x07, 0xAA, 0xE0, 0x57}};

// "IUserInteraction Interface". Strings are BSTRs; a [out,retval] pointer receives the answer.
struct IUserInteraction : IDispatch {
    static constexpr const IID& kIid = IID_IUserInteraction;

    virtual HRESULT OpenArchive(BSTR GUIConfigName, IRecordBuffer* pIRecBuf) = 0;
    virtual HRESULT CloseArchive(IViewBase* pIView) = 0;
    virtual HRESULT EditRecord(BSTR pTitle, BSTR pCfgName, IRecordBuffer* pIRecBuf,
                               VARIANT_BOOL modal) = 0;
    virtual HRESULT SetStatusBar(BSTR statusText, BSTR DBobject, BSTR UserID,
                                 VARIANT_BOOL isConnected) = 0;
    virtual HRESULT MessageBox(BSTR message, BSTR Title, LONG Type, LONG* retval) = 0;
    virtual HRESULT AskQuestion(BSTR labelDefault, BSTR label2, BSTR label3, BSTR question,
                                BSTR Title, UI_ASKQ_ENUM* retval) = 0;
    virtual HRESULT StringPromptX(BSTR message, BSTR Title, BSTR labelOk, BSTR labelCancel,
                                  BSTR* retval) = 0;
    // list: every entry followed by a line feed, and one more line feed at the end. start: the
    // entry the list starts at.
    virtual HRESULT Choice(BSTR list, BSTR Title, BSTR question, LONG start, LONG* retval) = 0;
    virtual HRESULT FileDialog(BSTR path, BSTR Name, BSTR ext, BSTR Msg, UI_FILE_DIALOG_FLAG flags,
                               BSTR* retval) = 0;
    virtual HRESULT Command(IVantrelFolder* pIFolder, IVantrelSelection* pISelection,
                            IRecordBuffer* pIRecBuf, BSTR Command, BSTR Arg, LONG* retval) = 0;
    virtual HRESULT NotifyAction(LONG action, BSTR dbName, LONG RecID) = 0;
    virtual HRESULT Substitute(IVantrelFolder* pIFolder, IVantrelSelection* pISelection,
                               IRecordBuffer* pIRecBuf, BSTR Command, BSTR Arg, BSTR* retval) = 0;
};

// {3E5C1A27-9B4D-4F0A-A6E2-7D18C0F3B954}
inline constexpr IID IID_IUserInteraction2 = {
    0x3E5C1A27, 0x9B4D, 0x4F0A, {0xA6, 0xE2, 0x7D, 0x18, 0xC0, 0xF3, 0xB9, 0x54}};

// The choice of a client that can tell the module's preselection from a mere start entry. Its
// object is the client's IUserInteraction object; a client without it gets IUserInteraction's
// Choice.
struct IUserInteraction2 : IUnknown {
    static constexpr const IID& kIid = IID_IUserInteraction2;

    // As IUserInteraction::Choice; preselected: VARIANT_TRUE when the module chose the start entry
    // for the user, VARIANT_FALSE when it only starts the list there (it preselects none).
    virtual HRESULT Choice(BSTR list, BSTR Title, BSTR question, LONG start,
                           VARIANT_BOOL preselected, LONG* retval) = 0;
};

namespace session {

// The dispatch ids of the methods (7 is not used).
enum UserInteractionDispId : DISPID {
    kDispOpenArchive = 1,
    kDispCloseArchive = 2,
    kDispEditRecord = 3,
    kDispSetStatusBar = 4,
    kDispMessageBox = 5,
    kDispAskQuestion = 6,
    kDispStringPromptX = 8,
    kDispChoice = 9,
    kDispFileDialog = 10,
    kDispCommand = 11,
    kDispNotifyAction = 12,
    kDispSubstitute = 13,
};

} // namespace session
