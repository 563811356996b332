// The session's built-in function table: one object per registered name, in registration order.
#include "functions/builtins/internal_public_func.h"

#include "functions/builtins/askq_func.h"
#include "functions/builtins/builtin_returns.h"
#include "functions/builtins/change_field_func.h"
#include "functions/builtins/db_utils_func.h"
#include "functions/builtins/dwf_update_sync_func.h"
#include "functions/builtins/enum_fields_func.h"
#include "functions/builtins/errlog_func.h"
#include "functions/builtins/for_record_call_func.h"
#include "functions/builtins/named_map_func.h"
#include "functions/builtins/new_object_func.h"
#include "functions/builtins/open_gui_view_func.h"
#include "functions/shell/shell_entry_functions.h"

#include <memory>

namespace {

template <class Function> void Register(CPublicFuncList& table, const char* name, int flags) {
    auto function = std::make_unique<Function>(&table, name, flags);
    if (table.add(function.get()) == 0)
        function.release();
}

constexpr int kNone = 0x0;
constexpr int kArgument = CPublicFuncVTL::kArgumentRequired;
constexpr int kOwnConditions12 = CPublicFuncVTL::kOwnCondition1 | CPublicFuncVTL::kOwnCondition2;
constexpr int kOwnCondition3 = CPublicFuncVTL::kOwnCondition3;

} // namespace

CInternalPublicFunc::CInternalPublicFunc(ISession* session) : CPublicFuncList(session) {
    Register<CApp1Feld_PubFunc>(*this, "___ChangeField", kArgument);
    Register<CEnumFields_PubFunc>(*this, "___EnumFields", kArgument);
    Register<CForRecordCall_PubFunc>(*this, "___ForRecordCallFunc", kArgument);
    Register<CAskQ_PubFunc>(*this, "___AskQ", kArgument);
    Register<CNamedMap_PubFunc>(*this, "___Map", kArgument);
    Register<CReturn0_PubFunc>(*this, "___Return_0", kNone);
    Register<CReturn1_PubFunc>(*this, "___Return_1", kNone);
    Register<CReturn1_PubFunc>(*this, "OnExitVtlApp", kNone);
    Register<CReturn1_PubFunc>(*this, "___NotInstalled", kNone);
    Register<CExecute_PubFunc>(*this, "___Execute", kArgument);
    Register<CXExecute_PubFunc>(*this, "___xExecute", kArgument);
    Register<CDBUtils_PubFunc>(*this, "___DBUtils", kArgument | kOwnCondition3);
    Register<CNewObjectFact_PubFunc>(*this, "___New_Object", kArgument | kOwnConditions12);
    Register<CErrLog_PubFunc>(*this, "___ErrLog", kArgument);
    Register<CShell_PubFunc>(*this, "___Shell", kNone);
    Register<CShellnoSubst_PubFunc>(*this, "___ShellnoSubst", kArgument);
    Register<COpenGUIViewWindow_PubFunc>(*this, "___OpenGUIViewWindow", kArgument);
    Register<CDwfUpdateSync_PubFunc>(*this, "___DWFUpdateSync", kNone);
}

CInternalPublicFunc::~CInternalPublicFunc() = default;
