// The folder's calls into the script language for the client: menus, menu commands and their
// states, function calls and conditions, each in a fresh working-data context made from a client
// view or from a record and a selection. A folder whose session has ended answers E_FAIL.
#include "dataobjects/vantrel_folder.h"

#include "base/heap_text.h"
#include "dataobjects/script_call_text.h"
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "interfaces/application_role.h"
#include "interfaces/last_active_view.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_variant.h"
#include "platform/com/message_box.h"
#include "script/vtl_db_wd.h"
#include "types/menu_commands.h"
#include "types/object_model.h"

#include <optional>
#include <string>

namespace {

using dataobjects::AnsiOrNull;
using dataobjects::ConditionAnswer;
using dataobjects::kConditionFunction;
using dataobjects::TextOrNull;

// With both bits in the session's test mask every menu command is shown to the user first.
constexpr int kConfirmCommands = 0x810;
// The condition bits that decide a command's state, and the state bits.
constexpr int kConditionHiddenOrDisabled =
    CPublicFuncVTL::kStateHidden | CPublicFuncVTL::kStateDisabled;
// Both bits together mean checked; MenuStateOf compares against the whole mask, so one of them
// alone does not count.
constexpr int kConditionChecked = CPublicFuncVTL::kStateChecked | CPublicFuncVTL::kStateCondition3;
constexpr LONG kStateEnabled = 0x1;
constexpr LONG kStateChecked = 0x2;

// Runs the step in a fresh context that setup fills; E_FAIL without session or when a step
// throws.
template <class Setup, class Step>
HRESULT InFreshContext(const ISession* session, Setup&& setup, Step&& step) {
    // The steps use the folder's session without a check of their own, so this test has to come
    // before any of them runs.
    if (session == nullptr)
        return E_FAIL;
    try {
        // The context lives for this one call: flags and texts that a step sets in it are gone on
        // return and need no resetting.
        VTL_DB_WD context;
        setup(context);
        return step(context);
    } catch (...) {
        // No exception may cross the COM boundary to the client. Whatever the step had already
        // written to an out parameter stays there.
        return E_FAIL;
    }
}

// The setup of a fresh context from a client view, or from a record and a selection.
auto FromView(IViewBase* view, IVantrelFolder* folder) {
    // The pointers are captured by value and no reference is taken, so the setup must run while
    // the caller's arguments are alive, as it does inside InFreshContext.
    return [=](VTL_DB_WD& context) { CVantrelFolder::SetupScriptContext(view, folder, &context); };
}
auto FromRecord(IRecordBuffer* focused, IVantrelSelection* selected, IVantrelFolder* folder) {
    return [=](VTL_DB_WD& context) {
        CVantrelFolder::SetupScriptContextRec(focused, selected, folder, &context);
    };
}

// The confirmation text of a command: folder, view, function and its argument.
std::string ConfirmationText(VTL_DB_WD& context, const std::string& function,
                             const std::string& argument) {
    // The view name is a heap text that this function has to free; it is copied into the message
    // first, and a null name shows as empty.
    char* view = context.getViewName();
    std::string text = std::string("Folder:") + context.getFolderName() +
                       "\nGUIView:" + (view != nullptr ? view : "") + "\nCommand:" + function;
    str_free(&view);
    if (!argument.empty())
        text += "(" + argument + ")";
    return text + "\ncontinue ?";
}

// Hands the client view the command starts from (the context record's "..ActiveViewPtr") to the
// session's last active view, which focuses a record the command inserts; not in the web-server
// role.
void RememberActiveView(ISession& session, VTL_DB_WD& context) {
    IRecordBuffer* record = context.getIRecordBuffer();
    CComVariant view;
    // A command started without a record, or from a record without a text under this name, leaves
    // the last active view as it was.
    if (record == nullptr || FAILED(record->GetValue(CComVariant(u"..ActiveViewPtr"), &view)) ||
        view.vt != VT_BSTR)
        return;
    const IApplicationRole* role = session.GetApplicationRole();
    if (role == nullptr || !role->IsWebServer())
        session.GetLastActiveView().Remember(platform::com::BstrToAnsi(view.bstrVal).c_str());
}

} // namespace

// Maps a condition's answer to the client's state bits. A negative answer gives 0, neither enabled
// nor checked. An answer of 0 gives 1, enabled. The two checked bits add 2 independently of the
// enabled bit, so a hidden command that carries both gives 2, not 3.
LONG CVantrelFolder::MenuStateOf(int condition) const {
    if (condition < 0)
        return 0;
    // Without a role object the process counts as not being a web server, as in
    // RememberActiveView.
    const IApplicationRole* role = m_session->GetApplicationRole();
    const bool webServer = role != nullptr && role->IsWebServer();
    LONG state = 0;
    if ((condition & kConditionHiddenOrDisabled) == 0 &&
        !((condition & CPublicFuncVTL::kStateNotForWebServer) != 0 && webServer))
        state |= kStateEnabled;
    if ((condition & kConditionChecked) == kConditionChecked)
        state |= kStateChecked;
    return state;
}

// Null stands both for a session without a command list and for a number the list does not know;
// the callers treat the two alike.
const CTWydCommand<char>* CVantrelFolder::FindMenuCommand(LONG command) const {
    CMenuCommands* commands = m_session->GetMenuCommands();
    return commands != nullptr ? commands->GetCommand(command) : nullptr;
}

HRESULT CVantrelFolder::MenuStep(VTL_DB_WD& context, BSTR name, IMenu** ppMenu) {
    // Takes the state cache off the record it was keyed to before script code runs; StateStep sets
    // the key again on its next query for a record.
    m_menuStateCache.SetKey(0);
    CObjectModel* objectModel = m_session->GetObjectModel();
    if (objectModel == nullptr)
        return E_FAIL;
    CComPtr<IMenu> built;
    const int result =
        objectModel->BuildMenu(&context, platform::com::BstrToAnsi(name).c_str(), &built);
    // A refusal counts even if a menu was built: the smart pointer then releases it, and the
    // caller's pointer keeps the null that GetMenu or GetMenuRec stored. On success Detach hands
    // the reference to the caller.
    if (result == CPublicFuncList::kRefusedWebServer || built == nullptr)
        return E_FAIL;
    *ppMenu = built.Detach();
    return S_OK;
}

// Runs a menu command by its number. S_OK does not tell that the function ran: an unknown command
// and a confirmation the user declines give it too, and the function's own answer is dropped.
HRESULT CVantrelFolder::CommandStep(VTL_DB_WD& context, LONG command) {
    m_menuStateCache.SetKey(0);
    const CTWydCommand<char>* entry = FindMenuCommand(command);
    if (entry == nullptr)
        return S_OK;
    // Own copies, so that the texts do not depend on the list entry while the message box is open
    // and the function runs.
    const std::string function = entry->m_command;
    const std::string argument = entry->m_argument;
    // Both mask bits are needed: a mask of 0x800 runs the command at once, 0x810 asks first. Any
    // answer but OK ends the step before anything is remembered or dispatched.
    if ((m_session->GetTestMask() & kConfirmCommands) == kConfirmCommands &&
        m_session->UIMessageBox(ConfirmationText(context, function, argument).c_str(),
                                m_session->GetProductInfo(0).c_str(),
                                MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return S_OK;
    // Has to come before the dispatch, because a record that the function inserts is focused
    // through the view remembered here.
    RememberActiveView(*m_session, context);
    m_session->DispatchFunction(&context, function.c_str(), argument.c_str(), nullptr);
    return S_OK;
}

// Finds a command's state, from the cache when the context has a record with a readable id,
// otherwise by asking the object model each time.
HRESULT CVantrelFolder::StateStep(VTL_DB_WD& context, LONG command, LONG* pState) {
    LONG recordId = 0;
    IRecordBuffer* record = context.getIRecordBuffer();
    const bool forRecord = record != nullptr && SUCCEEDED(record->get_RecID(&recordId));
    if (forRecord) {
        // The key must be set before the lookup, so that Get and the later Set both work on this
        // record's states.
        m_menuStateCache.SetKey(recordId);
        // Only a negative value is a miss. A kept 0, a command neither enabled nor checked, is a
        // valid hit, and MenuStateOf never yields a negative state.
        if (const LONG cached = m_menuStateCache.Get(command); cached >= 0) {
            *pState = cached;
            return S_OK;
        }
    }
    *pState = -1;
    // The state is -1 from here until the condition is answered, so a throw in between leaves the
    // client -1 together with E_FAIL.
    const CTWydCommand<char>* entry = FindMenuCommand(command);
    if (entry == nullptr) {
        *pState = 0;
        return S_OK;
    }
    const std::string function = entry->m_command;
    const std::string argument = entry->m_argument;
    // The flags have to be in place before CheckCondition receives the context, which asks for the
    // command's state instead of running it as CommandStep does.
    context.callFlags |= CPublicFuncVTL::kModeMenuState;
    context.callFlags &= ~CPublicFuncVTL::kModeThroughIdentity;
    CObjectModel* objectModel = m_session->GetObjectModel();
    // Without an object model the unknown-condition code takes the same way through MenuStateOf as
    // a real answer.
    const int condition =
        objectModel != nullptr
            ? objectModel->CheckCondition(&context, function.c_str(), argument.c_str())
            : CPublicFuncList::kUnknownCondition;
    *pState = MenuStateOf(condition);
    // Only a state found for a record is kept: the cache's key tells which record it holds.
    if (forRecord)
        m_menuStateCache.Set(command, *pState);
    return S_OK;
}

HRESULT CVantrelFolder::CallStep(VTL_DB_WD& context, BSTR FuncName, BSTR Arg, BSTR Text,
                                 LONG* ret) {
    // These locals own the narrow texts and must outlive the dispatch, which gets only pointers.
    const std::optional<std::string> name = AnsiOrNull(FuncName);
    const std::optional<std::string> argument = AnsiOrNull(Arg);
    const std::optional<std::string> text = AnsiOrNull(Text);
    *ret = m_session->DispatchFunction(&context, TextOrNull(name), TextOrNull(argument),
                                       TextOrNull(text));
    // The function's answer travels in *ret alone; the HRESULT tells only that the call was made.
    return S_OK;
}

HRESULT CVantrelFolder::GetMenu(IViewBase* pView, BSTR Name, IMenu** ppMenu) {
    if (ppMenu == nullptr)
        return E_POINTER;
    *ppMenu = nullptr;
    // The out pointer is already null here, so this and later failures leave the client no stale
    // menu.
    if (Name == nullptr)
        return E_FAIL;
    return InFreshContext(m_session, FromView(pView, this),
                          [&](VTL_DB_WD& context) { return MenuStep(context, Name, ppMenu); });
}

HRESULT CVantrelFolder::GetMenuRec(IRecordBuffer* pFocusedRecord, IVantrelSelection* pSelected,
                                   BSTR Name, IMenu** ppMenu) {
    if (ppMenu == nullptr)
        return E_POINTER;
    *ppMenu = nullptr;
    if (Name == nullptr)
        return E_FAIL;
    return InFreshContext(m_session, FromRecord(pFocusedRecord, pSelected, this),
                          [&](VTL_DB_WD& context) { return MenuStep(context, Name, ppMenu); });
}

// The unnamed text argument is ignored: the command is found by its number alone.
HRESULT CVantrelFolder::DoMenuCommand(IViewBase* pView, BSTR, LONG Command) {
    return InFreshContext(m_session, FromView(pView, this),
                          [&](VTL_DB_WD& context) { return CommandStep(context, Command); });
}

HRESULT CVantrelFolder::DoMenuCommandRec(IRecordBuffer* pFocusedRecord,
                                         IVantrelSelection* pSelected, BSTR, LONG Command) {
    return InFreshContext(m_session, FromRecord(pFocusedRecord, pSelected, this),
                          [&](VTL_DB_WD& context) { return CommandStep(context, Command); });
}

// When the session has ended, E_FAIL comes back with *pState unwritten, so callers must test the
// HRESULT first.
HRESULT CVantrelFolder::GetChkMenuCommand(IViewBase* pView, BSTR, LONG Command, LONG* pState) {
    if (pState == nullptr)
        return E_POINTER;
    return InFreshContext(m_session, FromView(pView, this),
                          [&](VTL_DB_WD& context) { return StateStep(context, Command, pState); });
}

HRESULT CVantrelFolder::GetChkMenuCommandRec(IRecordBuffer* pFocusedRecord,
                                             IVantrelSelection* pSelected, BSTR, LONG Command,
                                             LONG* pState) {
    if (pState == nullptr)
        return E_POINTER;
    return InFreshContext(m_session, FromRecord(pFocusedRecord, pSelected, this),
                          [&](VTL_DB_WD& context) { return StateStep(context, Command, pState); });
}

HRESULT CVantrelFolder::CallFunction(IViewBase* pView, BSTR FuncName, BSTR Arg, BSTR Text,
                                     LONG* ret) {
    if (ret == nullptr)
        return E_POINTER;
    return InFreshContext(
        m_session,
        [&](VTL_DB_WD& context) {
            // Done in the setup, ahead of the context, so that the cache is rekeyed even when
            // filling the context or the called function throws.
            m_menuStateCache.SetKey(0);
            SetupScriptContext(pView, this, &context);
        },
        [&](VTL_DB_WD& context) { return CallStep(context, FuncName, Arg, Text, ret); });
}

HRESULT CVantrelFolder::CallFunctionRec(IRecordBuffer* pFocusedRecord, IVantrelSelection* pSelected,
                                        BSTR FuncName, BSTR Arg, BSTR Text, LONG* ret) {
    if (ret == nullptr)
        return E_POINTER;
    return InFreshContext(
        m_session,
        [&](VTL_DB_WD& context) {
            m_menuStateCache.SetKey(0);
            SetupScriptContextRec(pFocusedRecord, pSelected, this, &context);
        },
        [&](VTL_DB_WD& context) { return CallStep(context, FuncName, Arg, Text, ret); });
}

// Evaluates a named condition for the folder as a whole: the view is ignored, and the context gets
// the folder and its root entity but no record.
HRESULT CVantrelFolder::CheckCondition(IViewBase*, BSTR Name, VARIANT_BOOL* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    return InFreshContext(
        m_session,
        [&](VTL_DB_WD& context) {
            context.setIFolder(this);
            CComBSTR entityType;
            // If the entity type cannot be read, the condition still runs, without a root entity
            // set here.
            if (SUCCEEDED(get_EntityType(&entityType)))
                context.setRootEntity(platform::com::BstrToAnsi(entityType).c_str());
        },
        [&](VTL_DB_WD& context) {
            const std::optional<std::string> name = AnsiOrNull(Name);
            return ConditionAnswer(m_session->DispatchFunction(&context, kConditionFunction,
                                                               TextOrNull(name), nullptr),
                                   pVal);
        });
}

// Record and selection are ignored, so the answer does not depend on which record has the focus.
HRESULT CVantrelFolder::CheckConditionRec(IRecordBuffer*, IVantrelSelection*, BSTR Name,
                                          VARIANT_BOOL* pVal) {
    return CheckCondition(nullptr, Name, pVal);
}
