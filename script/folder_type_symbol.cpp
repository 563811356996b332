/*
 * Looks up an attribute of the context's folder type in the type model and passes the value found
 * through the context's substitution; a step that yields nothing ends the call with an empty
 * optional.
 */
#include "script/folder_type_symbol.h"

#include "base/heap_text.h"
#include "interfaces/type_model.h"
#include "script/vtl_db_wd.h"

std::optional<std::string> getFolderTypeSymbol(VTL_DB_WD* context, const char* attribute) {
    if (context == nullptr || context->getCU() == nullptr)
        return std::nullopt;
    const char* folder = context->getFolderName();
    ITypeModel* objectModel = context->getTypeModel();
    std::string value;
    if (*folder == '\0' || objectModel == nullptr ||
        !objectModel->GetTypeSymbol(folder, attribute, value))
        return std::nullopt;
    char* substituted = heap_text_failure_as_none(context->substitute(value.c_str()));
    if (substituted == nullptr)
        return std::nullopt;
    // Copied before str_free releases the heap text.
    std::string result = substituted;
    str_free(&substituted);
    return result;
}
