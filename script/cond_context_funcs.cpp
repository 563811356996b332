// The context table of the condition functions: functions that need the working-data context's
// record, folder, view or session (reference checks, task and symbol tests, entity types, locks,
// the mandatory-field check of the client's view).
#include "base/ansi_case.h"
#include "base/dde_task.h"
#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/product_identity.h"
#include "base/text_scan.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_selection_interface.h"
#include "interfaces/view_base_interface.h"
#include "platform/com/com_ptr.h"
#include "script/chkref_guard.h"
#include "script/cond_func_registry.h"
#include "script/entity_type_fit.h"
#include "script/expr_error.h"
#include "script/expr_symbols.h"
#include "script/qelenv.h"
#include "script/query_selection.h"
#include "script/subst_doc_types.h"
#include "script/vtl_db_wd.h"

#include <cstring>
#include <optional>
#include <string>

using namespace script;

namespace {

// The debug word that switches on the trace lines of chkref.
constexpr int kChkrefTrace = 53;
// The client action that checks the mandatory fields of a view.
constexpr LONG kCheckMandatoryFields = 4;

bool chkref_trace() {
    return CProductIdentity::GetInstance()->GetDebugMask() == kChkrefTrace;
}

// The trimmed string value of an argument; none when it has no text.
std::optional<std::string> trimmed_value(EvalState* state, const ExprNode* argument) {
    char* text = argument != nullptr ? state->stringValue(state, argument) : nullptr;
    if (text == nullptr)
        return std::nullopt;
    trim(text, text);
    std::string value = text;
    state->stringFree(state, text);
    return value;
}

// The argument's own text (not substituted), "" when it has none.
const char* own_text(EvalState* state, const ExprNode* argument) {
    const char* text = state->getString(state, argument);
    return text != nullptr ? text : "";
}

bool test_level_on(VTL_DB_WD& context) {
    return context.getCU() != nullptr && context.getCU()->GetEnvironment().GetTestLevel() != 0;
}

int chkref(EvalState* state, const ExprNode* query, const ExprNode* condition,
           const ExprNode* otherwise) {
    state->setResultBool(state, 0);
    const char* texts[3] = {own_text(state, query), own_text(state, condition),
                            own_text(state, otherwise)};
    VTL_DB_WD* context = builtin_context(state);
    if (context == nullptr) {
        errplog(2000, "Error: invalid Context calling: chkref( \"%s\",\"%s\",\"%s\" )", texts[0],
                texts[1], texts[2]);
        return -1;
    }
    if (context->getIRecordBuffer() == nullptr) {
        for (int i = 0; i < 3; ++i) {
            if (std::strpbrk(texts[i], "#@") != nullptr) {
                errplog(2000,
                        "Warning: Context without Record (check Arg %d), calling: chkref( "
                        "\"%s\",\"%s\",\"%s\" ) ",
                        i + 1, texts[0], texts[1], texts[2]);
                break;
            }
        }
    }
    const std::optional<std::string> values[3] = {trimmed_value(state, query),
                                                  trimmed_value(state, condition),
                                                  trimmed_value(state, otherwise)};
    if (!values[0] || !values[1] || !values[2]) {
        errplog(2000, "Error: invalid empty Argument calling: chkref( \"%s\",\"%s\",\"%s\" )",
                texts[0], texts[1], texts[2]);
        return kExprInvalidArgument;
    }
    const bool trace = chkref_trace();
    if (trace)
        errplog(2000, "chkref(\"%s\",\"%s\",\"%s\")", values[0]->c_str(), values[1]->c_str(),
                values[2]->c_str());
    const std::string key = ChkrefGuard::Key(context->getRecId(), values[0]->c_str(),
                                             values[1]->c_str(), values[2]->c_str());
    if (ChkrefGuard::Contains(key)) {
        errplog(1115, "(%s)Recursion in chkref(\"%s\",\"%s\",\"%s\")", context->getFolderName(),
                values[0]->c_str(), values[1]->c_str(), values[2]->c_str());
        if (trace)
            errplog(2000, "(%s)chkref() Recursion !!! ", context->getFolderName());
        return kExprInvalidArgument;
    }
    CComPtr<IVantrelSelection> selection = query_selection(*context, values[0]->c_str());
    if (selection == nullptr || FAILED(selection->DoUpdate())) {
        if (trace)
            errplog(2000, "(%s)chkref() could not create Selection \"%s\"",
                    context->getFolderName(), values[0]->c_str());
        return kExprInvalidArgument;
    }
    LONG count = 0;
    // A read that failed after its first rows checks nothing.
    if (FAILED(selection->get_Count(&count)))
        return kExprInvalidArgument;
    const ChkrefGuard running(key);
    bool passed = true;
    if (count <= 0) {
        if (trace)
            errplog(2000, "(%s)chkref() %s -> kein Treffer (%s wird evaluiert)",
                    context->getFolderName(), values[0]->c_str(), values[2]->c_str());
        passed = wd_checkcond(context, values[2]->c_str()) == 1;
    }
    for (LONG position = 0; position < count && passed; ++position) {
        // A record that cannot be read cannot pass the check.
        CComPtr<IRecordBuffer> record;
        if (FAILED(selection->GetRecordAt(position, &record)) || record == nullptr) {
            passed = false;
            break;
        }
        VTL_DB_WD child(*context);
        child.setIRecordBuffer(record);
        passed = wd_checkcond(&child, values[1]->c_str()) == 1;
    }
    return state->setResultBool(state, passed ? 1 : 0);
}

int hashidden(EvalState* state, const ExprNode* query) {
    state->setResultBool(state, 0);
    VTL_DB_WD* context = builtin_context(state);
    if (context == nullptr || context->getIRecordBuffer() == nullptr)
        return -1;
    const std::optional<std::string> text = trimmed_value(state, query);
    if (!text || text->empty())
        return kExprInvalidArgument;
    CComPtr<IVantrelSelection> selection = query_selection(*context, text->c_str());
    VARIANT_BOOL hidden = VARIANT_FALSE;
    if (selection == nullptr || FAILED(selection->HasHiddenElements(&hidden)))
        return kExprInvalidArgument;
    return state->setResultBool(state, hidden != VARIANT_FALSE ? 1 : 0);
}

int taskrunning(EvalState* state, const ExprNode* task) {
    state->setResultBool(state, 0);
    VTL_DB_WD* context = builtin_context(state);
    if (context == nullptr)
        return -1;
    const std::optional<std::string> text = trimmed_value(state, task);
    if (!text || text->empty())
        return kExprInvalidArgument;
    TaskSession session;
    if (ISession* user = context->getCU()) {
        session.uiCommand = [user](const char* command, const char* argument) {
            return user->UICommand(nullptr, nullptr, nullptr, command, argument);
        };
        session.ini = user->GetIniFile();
    }
    return state->setResultBool(state, task_running(&session, text->c_str()));
}

int isknown(EvalState* state, const ExprNode* name) {
    state->setResultBool(state, 0);
    const std::optional<std::string> text = trimmed_value(state, name);
    if (!text || text->empty())
        return kExprInvalidArgument;
    return state->setResultBool(state, fun_defined(builtin_context(state), text->c_str()));
}

// Whether document file n of the record (of its FILE_TYPE) exists, as the session's document-type
// definitions find it; FALSE without a context or definitions.
int document_exists(EvalState* state, int n) {
    VTL_DB_WD* context = builtin_context(state);
    ISubstDocTypes* docTypes = context != nullptr ? context->getDocTypes() : nullptr;
    const bool exists = docTypes != nullptr &&
                        docTypes->CheckDocExists(context, context->getFileType().c_str(), n) == 0;
    return state->setResultBool(state, exists ? 1 : 0);
}

int doc0exist(EvalState* state) {
    return document_exists(state, 0);
}

int docexist(EvalState* state, const ExprNode* n) {
    return document_exists(state, state->getLong(state, n));
}

int chkobligatory(EvalState* state) {
    VTL_DB_WD* context = builtin_context(state);
    // Without a context there is no session whose test level would ask for a log line.
    if (context == nullptr)
        return state->setResultInt(state, -1);
    if (context->getIView() == nullptr) {
        if (test_level_on(*context))
            errplog(1116, "chkobligatory() needs Kontext with current GUI-View!");
        return state->setResultInt(state, -2);
    }
    CComPtr<IViewBase> top = context->getIView();
    for (;;) {
        CComPtr<IViewBase> parent;
        if (FAILED(top->get_Parent(&parent)) || parent == nullptr)
            break;
        top = parent;
    }
    const HRESULT answer = top->NotifyAction(kCheckMandatoryFields, nullptr, 0);
    return state->setResultInt(state, SUCCEEDED(answer) ? 0 : 1);
}

// Whether the first argument names the child type (the second) or one of its ancestors in the
// session's type hierarchy; anyKind lets the ancestor be a type of any kind.
int entity_type_test(EvalState* state, const ExprNode* type, const ExprNode* child, bool anyKind) {
    state->setResultBool(state, 0);
    VTL_DB_WD* context = builtin_context(state);
    if (context == nullptr || context->getCU() == nullptr || !state->isString(state, type) ||
        !state->isString(state, child))
        return kExprOk;
    const std::optional<std::string> childType = trimmed_value(state, child);
    const std::optional<std::string> parentType = trimmed_value(state, type);
    if (!childType || childType->empty() || !parentType)
        return kExprOk;
    return state->setResultBool(
        state, EntityTypeFits(context->getCU(), parentType->c_str(), childType->c_str(), anyKind));
}

int isEtype(EvalState* state, const ExprNode* type, const ExprNode* child) {
    return entity_type_test(state, type, child, false);
}

int isParentObj(EvalState* state, const ExprNode* type, const ExprNode* child) {
    return entity_type_test(state, type, child, true);
}

int isEtype1(EvalState* state, const ExprNode* type) {
    static constexpr char kRecordType[] = "#(ETYPE)";
    ExprNode* child = expr_newtext(kExprString, kRecordType, sizeof kRecordType);
    if (child == nullptr)
        return kExprOutOfMemory;
    const int code = isEtype(state, type, child);
    expr_freenode(child);
    return code;
}

// Whether the session's view definitions hold the name (trimmed); FALSE for a blank name, a
// number and without a session.
int GuiViewExist(EvalState* state, const ExprNode* name) {
    state->setResultBool(state, 0);
    VTL_DB_WD* context = builtin_context(state);
    if (context == nullptr || context->getCU() == nullptr || !state->isString(state, name))
        return kExprOk;
    const std::optional<std::string> text = trimmed_value(state, name);
    return state->setResultBool(state, text && context->getCU()->ViewExists(text->c_str()));
}

int mylock(EvalState* state) {
    VTL_DB_WD* context = builtin_context(state);
    return state->setResultBool(state, context != nullptr && context->isLockedByMe());
}

int islocked(EvalState* state) {
    VTL_DB_WD* context = builtin_context(state);
    return state->setResultBool(state, context != nullptr && context->isLocked());
}

int lock(EvalState* state) {
    VTL_DB_WD* context = builtin_context(state);
    const bool locked =
        context != nullptr && context->getIRecordBuffer() != nullptr &&
        context->getCU() != nullptr &&
        context->getCU()->DispatchFunction(context, "___Lock", nullptr, nullptr) == 0;
    return state->setResultBool(state, locked);
}

const CondFuncDef kContextTable[] = {
    {"chkref", 3, cond_handler(chkref)},
    {"hashidden", 1, cond_handler(hashidden)},
    {"taskrunning", 1, cond_handler(taskrunning)},
    {"isknown", 1, cond_handler(isknown)},
    {"doc0exist", 0, cond_handler(doc0exist)},
    {"docexist", 1, cond_handler(docexist)},
    {"chkobligatory", 0, cond_handler(chkobligatory)},
    {"isEtype", 1, cond_handler(isEtype1)},
    {"isEtype", 2, cond_handler(isEtype)},
    {"isParentObj", 2, cond_handler(isParentObj)},
    {"GuiViewExist", 1, cond_handler(GuiViewExist)},
    {"mylock", 0, cond_handler(mylock)},
    {"islocked", 0, cond_handler(islocked)},
    {"lock", 0, cond_handler(lock)},
};

} // namespace

std::span<const CondFuncDef> condfunc_context_table() {
    return kContextTable;
}
