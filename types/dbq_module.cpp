/*
 * The operations on one procedure module, all working on its VTL_DB_WD. DbqModuleLoad fills the
 * context from a file and DbqModuleFree empties it again; the query, call, check, dump and name
 * functions work on the table in context->functions. They get it through function_list, so an
 * untagged context or a module without declarations gives a plain negative answer or no output.
 */
#include "types/dbq_module.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "script/expr_symbols.h"
#include "script/vtl_db_wd.h"
#include "types/dbp_public_func.h"
#include "types/dbq_loader.h"
#include "types/procedure_list.h"

namespace {

// The context's function list when the context carries the tag and has one.
CDbpPublicFuncList* function_list(VTL_DB_WD* context) {
    return script::is_vtl_db_wd(context) ? context->functions : nullptr;
}

// length is tested only for 0. The lookups use the whole null-terminated name: "ABCDE" with length
// 3 still looks for "ABCDE".
bool is_name(const char* name, int length) {
    return name != nullptr && name[0] != '\0' && length != 0;
}

} // namespace

int DbqModuleLoad(VTL_DB_WD* context, const char* fileName) {
    int result = 0;
    DbqReader* reader = dbq_open(context, fileName, &result);
    if (reader == nullptr)
        return result;
    result = op2db(context, reader);
    // Needed after a failed read too, since the reader holds the open file. The answer of the
    // closing checks is dropped; the caller gets the result of op2db.
    dbq_close(reader);
    return result;
}

int DbqModuleFree(VTL_DB_WD* context) {
    if (!script::is_vtl_db_wd(context)) {
        errplog(2510, "DbqModuleFree():no VTL_DB_WD struct");
        return -1;
    }
    // Runs while context->symbols still exists; the list object itself is deleted afterwards.
    symlist_free(context);
    delete context->symbols;
    context->symbols = nullptr;
    delete context->functions;
    // With the pointer null, function_list finds no table, and a later load makes a new one in
    // dbq_register_function.
    context->functions = nullptr;
    proc_free_procedures(*context);
    str_free(&context->moduleDesc);
    return 0;
}

bool DbqModuleFuncExists(VTL_DB_WD* context, const char* name, int length) {
    CDbpPublicFuncList* list = function_list(context);
    return list != nullptr && is_name(name, length) && list->Find(name) != nullptr;
}

int DbqModuleCall(VTL_DB_WD* context, const char* name, int length, const char* argument,
                  const char* text) {
    CDbpPublicFuncList* list = function_list(context);
    if (list == nullptr || !is_name(name, length) || list->Find(name) == nullptr)
        return -1;
    return list->Call(context, name, argument, text);
}

int DbqModuleCheck(VTL_DB_WD* context, const char* name, int length, const char* argument) {
    CDbpPublicFuncList* list = function_list(context);
    // A state is a set of bits, so 0 would read as neither hidden, disabled nor checked; an
    // unknown name needs its own value.
    if (list == nullptr || !is_name(name, length) || list->Find(name) == nullptr)
        return CPublicFuncList::kUnknownCondition;
    return list->CheckCondition(context, name, argument);
}

void DbqModuleDump(VTL_DB_WD* context, std::FILE* stream) {
    CDbpPublicFuncList* list = function_list(context);
    if (list == nullptr || stream == nullptr)
        return;
    std::fprintf(stream, "\nDBQ: %s  :\n", context->getModuleName());
    // The description's first character is read at once, so getModuleDesc must not answer null; an
    // empty text prints no line.
    if (const char* description = context->getModuleDesc(); description[0] != '\0')
        std::fprintf(stream, "     %s\n", description);
    list->Print(stream);
}

void DbqModuleCollectNames(VTL_DB_WD* context, std::vector<std::string>& names) {
    if (CDbpPublicFuncList* list = function_list(context))
        list->CollectNames(names);
}
