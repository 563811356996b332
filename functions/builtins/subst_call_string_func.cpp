// "#(Call ...)" and "#(___ReturnString)": the text results of public functions in substituted
// texts, through "___ReturnString".
#include "functions/builtins/subst_call_string_func.h"

#include "base/auto_char_ptr.h"
#include "base/text_scan.h"
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

#include <strings.h>

namespace {

// Whether the text is a parenthesised call whose first word begins with one of the two names.
bool IsCallText(const char* text) {
    if (text == nullptr || text[0] != '(')
        return false;
    const char* word = skipspace(text + 1);
    return (strncasecmp(word, "call", 4) == 0 || strncasecmp(word, "___Returnstring", 15) == 0) &&
           find_closing(text, '(', ')') != nullptr;
}

} // namespace

SubstResult SubstCallStringFunc::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    if (!IsCallText(text))
        return SubstResult::declined();
    ISession* session = getUser();
    CPublicFuncList* functions = session != nullptr ? session->GetInternalFunctions() : nullptr;
    CPublicFuncVTL* returnString =
        functions != nullptr ? functions->Find("___ReturnString") : nullptr;
    if (returnString == nullptr)
        return SubstResult::declined();
    int used = 0;
    const CAutoCharPtr result(returnString->ExecuteStr(as_vtl_db_wd(context), text, &used));
    if (used <= 0)
        return SubstResult::declined();
    if (consumed != nullptr)
        *consumed = used;
    if (result.get() == nullptr)
        return SubstResult::removed();
    return SubstResult::replaced(result.get());
}
