// "#(Map ...)": the named maps in substituted texts, through "___Map".
#include "functions/builtins/subst_named_map.h"

#include "base/heap_text.h"
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

namespace {

bool is_white(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Whether the parenthesised call begins, after white space, with the word "map" (any case)
// followed by white space or ":". Every parenthesised call of a text is offered here, so the
// test looks at the characters themselves.
bool is_map_call(const char* text) {
    if (text == nullptr || *text != '(')
        return false;
    const char* word = text + 1;
    while (is_white(*word))
        ++word;
    return (word[0] | 0x20) == 'm' && (word[1] | 0x20) == 'a' && (word[2] | 0x20) == 'p' &&
           (word[3] == ':' || is_white(word[3]));
}

} // namespace

SubstResult substNamedMap::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    if (!is_map_call(text))
        return SubstResult::declined();
    ISession* session = getUser();
    CPublicFuncList* functions = session != nullptr ? session->GetInternalFunctions() : nullptr;
    CPublicFuncVTL* maps = functions != nullptr ? functions->Find("___Map") : nullptr;
    if (maps == nullptr)
        return SubstResult::declined();
    int used = 0;
    char* result = maps->ExecuteStr(as_vtl_db_wd(context), text, &used);
    if (used <= 0) {
        str_free(&result);
        return SubstResult::declined();
    }
    if (consumed != nullptr)
        *consumed = used;
    if (result == nullptr)
        return SubstResult::removed();
    std::string replacement = result;
    str_free(&result);
    return SubstResult::replaced(std::move(replacement));
}
