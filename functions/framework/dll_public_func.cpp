#include "functions/framework/dll_public_func.h"

#include "base/cur_dir_keeper.h"
#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "script/dll_callbacks.h"
#include "script/vtl_db_wd.h"

#include <cstring>
#include <string>

namespace {

constexpr int kNotRun = -999;
constexpr int kHelpColumn = 24;

} // namespace

CPublicFuncDLL::CPublicFuncDLL(DllPublicFunction function, CPublicFuncList* list, const char* name,
                               int flags)
    : CPublicFuncVTL(list, name, flags), m_function(function) {}

int CPublicFuncDLL::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    if (m_function == nullptr)
        return kNotRun;
    DllCallbackBlock* block = dllcb_new(context);
    if (block == nullptr)
        return kNotRun;
    int result = kNotRun;
    {
        // A library that changes the current directory leaves the caller's in place.
        CurDirKeeper directory;
        char* substituted = nullptr;
        const char* passed = nullptr;
        if (!empty(argument)) {
            substituted = heap_text_failure_as_none(Substitute(context, argument));
            passed = substituted != nullptr ? substituted : argument;
        }
        try {
            result = m_function(block, passed, text);
        } catch (...) {
            result = kNotRun;
            errplog(5155, "Access Violation: Exception in %s %s (%s %s)", GetName(),
                    argument != nullptr ? argument : "", GetName(),
                    passed != nullptr ? passed : "");
        }
        str_free(&substituted);
    }
    if (block->context != nullptr) {
        block->context->setISelection(nullptr);
        block->context->setIView(nullptr);
    }
    dllcb_free(block);
    return result;
}

int CPublicFuncDLL::Print(FILE* stream) {
    if (stream == nullptr)
        return -1;
    const char* name = GetName();
    if (empty(name))
        return 0;
    const char* help = get_description();
    const int length = static_cast<int>(std::strlen(name));
    if (help == nullptr)
        std::fprintf(stream, "%s\n", name);
    else if (length >= kHelpColumn)
        std::fprintf(stream, "%s\t\"%s\"\n", name, help);
    else
        std::fprintf(stream, "%s%*.*s\t\"%s\"\n", name, kHelpColumn - length, kHelpColumn - length,
                     "", help);
    return 0;
}
