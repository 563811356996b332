// Substitution calls handed to a built-in function's ExecuteStr.
#include "functions/builtins/subst_builtin_call.h"

#include "base/heap_text.h"
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

#include <strings.h>

namespace {

// The range from tab to carriage return covers codes 9 to 13, and no locale is involved.
bool is_white(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

SubstBuiltinCall::SubstBuiltinCall(SubstFuncList* owner, std::string_view keyword,
                                   const char* function)
    : SubstFunc(owner), m_keyword(keyword), m_function(function),
      m_keywordCall("(" + std::string(keyword)) {}

// The first view points into m_keywordCall, so the prefixes are valid only while this object
// lives. The other six pair "(" with each character that is_white accepts.
std::vector<std::string_view> SubstBuiltinCall::callPrefixes() const {
    return {m_keywordCall, "( ", "(\t", "(\n", "(\v", "(\f", "(\r"};
}

// A call may come straight from a caller as well as from the list, so the test looks at the
// characters themselves.
bool SubstBuiltinCall::IsOwnCall(const char* text) const {
    if (text == nullptr || *text != '(')
        return false;
    const char* word = text + 1;
    while (is_white(*word))
        ++word;
    // Testing for the terminator first stops the comparison inside a text shorter than the
    // keyword.
    for (std::size_t i = 0; i < m_keyword.size(); ++i)
        if (word[i] == '\0' || (word[i] | 0x20) != (m_keyword[i] | 0x20))
            return false;
    // With the keyword "map", both "(maps x)" and "(map)" are refused here, since 's' and ')' do
    // not end the word.
    const char next = word[m_keyword.size()];
    return next == ':' || is_white(next);
}

SubstResult SubstBuiltinCall::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    if (!IsOwnCall(text))
        return SubstResult::declined();
    ISession* session = getUser();
    CPublicFuncList* functions = session != nullptr ? session->GetInternalFunctions() : nullptr;
    CPublicFuncVTL* function = functions != nullptr ? functions->Find(m_function) : nullptr;
    if (function == nullptr)
        return SubstResult::declined();
    int used = 0;
    char* result = function->ExecuteStr(as_vtl_db_wd(context), text, &used);
    // A length of 0 means the function did not take the call; a text it may still have returned is
    // freed before declining.
    if (used <= 0) {
        str_free(&result);
        return SubstResult::declined();
    }
    if (consumed != nullptr)
        *consumed = used;
    // A positive length without a text makes the call vanish from the result.
    if (result == nullptr)
        return SubstResult::removed();
    std::string replacement = result;
    str_free(&result);
    return SubstResult::replaced(std::move(replacement));
}
