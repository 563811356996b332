// The object model's dispatch: calls, existence and condition checks of functions, and menus.
// Each works on a copy of the caller's context, so that the caller's context never changes.
#include "types/object_model.h"

#include "base/text_scan.h"
#include "functions/framework/public_func_list.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"
#include "types/module_base.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr int kNullName = -1;
constexpr int kNoMenu = -1;

// A "Super." call keeps the copy's running type, so that the search starts above it; the name
// is what follows the prefix (blanks skipped when asked). Any other call starts from no type.
const char* TakeSuperPrefix(VTL_DB_WD& copy, const char* name, bool skipBlanks) {
    constexpr std::size_t kPrefixLength = 6;
    if (strncasecmp(name, "Super.", kPrefixLength) == 0)
        return skipBlanks ? skipspace(name + kPrefixLength) : name + kPrefixLength;
    copy.SetActElement(nullptr);
    return name;
}

bool IsBuiltInName(const char* name) {
    return std::strncmp(name, "___", 3) == 0;
}

// The built-in names that FunctionExists and CheckCondition send straight to the list.
bool IsLongBuiltInName(const char* name) {
    return IsBuiltInName(name) && name[3] != '\0';
}

} // namespace

int CObjectModel::CallFunction(VTL_DB_WD* context, const char* name, const char* argument,
                               const char* text) {
    if (name == nullptr)
        return kNullName;
    VTL_DB_WD copy(context);
    name = TakeSuperPrefix(copy, name, true);
    if (IsBuiltInName(name))
        return m_session->CallInternalFunction(&copy, name, argument, text);
    const auto [container, module] = ResolveFunction(&copy, name);
    if (module == nullptr)
        return m_session->CallInternalFunction(&copy, name, argument, text);
    CModuleContainer* previous = copy.GetActElement();
    copy.SetActElement(container);
    const int result = module->CallFunction(&copy, name, argument, text);
    copy.SetActElement(previous);
    return result;
}

bool CObjectModel::FunctionExists(VTL_DB_WD* context, const char* name) {
    if (name == nullptr)
        return false;
    VTL_DB_WD copy(context);
    name = TakeSuperPrefix(copy, name, false);
    if (!IsLongBuiltInName(name) && ResolveFunction(&copy, name).second != nullptr)
        return true;
    return m_session->FindInternalFunction(name);
}

int CObjectModel::CheckCondition(VTL_DB_WD* context, const char* name, const char* argument) {
    if (name == nullptr)
        return CPublicFuncList::kUnknownCondition;
    VTL_DB_WD copy(context);
    name = TakeSuperPrefix(copy, name, false);
    if (!IsLongBuiltInName(name)) {
        if (CModuleBase* module = ResolveFunction(&copy, name).second)
            return module->CheckFunction(&copy, name, argument);
    }
    return m_session->CheckInternalFunctionCondition(&copy, name, argument);
}

int CObjectModel::BuildMenu(VTL_DB_WD* context, const char* name, IMenu** first) {
    menu_stack menus;
    return BuildMenuEx(context, name, first, menus);
}

int CObjectModel::BuildMenuEx(VTL_DB_WD* context, const char* name, IMenu** first,
                              menu_stack& menus) {
    if (name == nullptr)
        return kNoMenu;
    VTL_DB_WD copy(context);
    name = TakeSuperPrefix(copy, name, true);
    CModuleBase* module = ResolveMenu(&copy, name).second;
    return module ? module->BuildMenu(&copy, name, first, menus) : kNoMenu;
}
