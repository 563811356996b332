#include "functions/framework/dll_module.h"

#include "base/error_log.h"
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"

namespace {

bool is_name(const char* name, int length) {
    if (name == nullptr || length == 0)
        return false;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c != ' ' && *c != '\t')
            return true;
    }
    return false;
}

} // namespace

CPublicFuncList* dllmodule_load(const char* name, ISession*) {
    errplog(8000, "%s : plug-in libraries are not loaded", name ? name : "");
    return nullptr;
}

void dllmodule_free(CPublicFuncList* list) {
    delete list;
}

bool dllmodule_findfunc(CPublicFuncList* list, const char* name, int length) {
    return list != nullptr && is_name(name, length) && list->Find(name) != nullptr;
}

int dllmodule_callfunc(CPublicFuncList* list, VTL_DB_WD* context, const char* name, int length,
                       const char* argument, const char* text) {
    if (list == nullptr || !is_name(name, length))
        return -1;
    return list->Call(context, name, argument, text);
}

int dllmodule_checkcond(CPublicFuncList* list, VTL_DB_WD* context, const char* name, int length,
                        const char* argument) {
    if (list == nullptr || !is_name(name, length))
        return CPublicFuncList::kUnknownCondition;
    return list->CheckCondition(context, name, argument);
}

void dllmodule_dump(CPublicFuncList* list, std::FILE* stream) {
    if (list != nullptr && stream != nullptr)
        list->Print(stream);
}
