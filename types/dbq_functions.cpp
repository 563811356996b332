/*
 * Handles a public-function declaration in two steps: dbq_read_function takes the fields off the
 * current record in their stored order, and dbq_register_function turns the result into a
 * CPublicFuncDBP in the context's table. A record that ends too early therefore leaves the table
 * untouched. Between the two steps, an empty name means that there is nothing to register.
 */
#include "types/dbq_functions.h"

#include "base/error_log.h"
#include "script/vtl_db_wd.h"
#include "types/dbp_public_func.h"
#include "types/public_func_rights.h"

#include <memory>

int dbq_read_function(DbqReader* reader, const VTL_DB_WD& context, DbqFunctionDecl& decl) {
    unsigned version = 0;
    if (dbq_get_u16(reader, version) != 0)
        return kDbqShortBody;
    if (version > 2)
        return kDbqTooNew;
    if (dbq_get_text(reader, decl.name) != 0 || dbq_get_text(reader, decl.target) != 0 ||
        dbq_get_text(reader, decl.argument) != 0)
        return kDbqShortBody;
    // Functions that call into procedure modules from their default argument are not supported.
    if (decl.argument.starts_with("fkt") && decl.target == "DBP") {
        errplog(10000, "%s: not supported: public %s,%s %s", context.getModuleName(),
                decl.name.c_str(), decl.target.c_str(), decl.argument.c_str());
        // Answering 0 with the name cleared drops this one declaration and lets the rest of the
        // file load.
        decl.name.clear();
        return 0;
    }
    if (decl.name.empty() || decl.target.empty()) {
        decl.name.clear();
        return 0;
    }
    for (std::string& condition : decl.conditions) {
        if (dbq_get_text(reader, condition) != 0)
            return kDbqShortBody;
    }
    // Versions 0 and 2 carry the rights letters as a counted text after the conditions; for
    // version 1 flags keeps its initial 0.
    if (version != 1) {
        std::string letters;
        if (dbq_get_counted(reader, letters) != 0)
            return kDbqShortBody;
        decl.flags = public_func_rights(letters.c_str());
    }
    return 0;
}

void dbq_register_function(VTL_DB_WD& context, const DbqFunctionDecl& decl) {
    if (context.functions == nullptr)
        context.functions = new CDbpPublicFuncList(context.getCU(), &context);
    // The first declaration of a name wins; a later one is dropped without a message.
    if (context.functions->Find(decl.name.c_str()) != nullptr)
        return;
    auto function = std::make_unique<CPublicFuncDBP>(context.functions, decl.name.c_str(),
                                                     static_cast<int>(decl.flags));
    // The target first: the function's display name is built from it.
    function->SetTarget(decl.target.c_str());
    function->set_argDefault(decl.argument.c_str());
    for (int i = 0; i < 3; ++i)
        function->set_condition(i, decl.conditions[i].c_str());
    // The answer 0 means that the list has taken the function over; after any other answer the
    // unique_ptr still owns it and deletes it.
    if (context.functions->add(function.get()) == 0)
        function.release();
}
