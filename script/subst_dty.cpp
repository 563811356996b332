/*
 * Finds the document types through the working data behind the context and lets them substitute
 * the text and fill consumed; without working data, document types or text the call is declined.
 */
#include "script/subst_dty.h"

#include "script/subst_doc_types.h"
#include "script/vtl_db_wd.h"

SubstResult subst_DTY::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISubstDocTypes* docTypes = wd != nullptr ? wd->getDocTypes() : nullptr;
    if (docTypes == nullptr || text == nullptr)
        return SubstResult::declined();
    std::optional<std::string> value = docTypes->Substitute(wd, text, consumed);
    if (!value)
        return SubstResult::declined();
    return SubstResult::replaced(std::move(*value));
}
