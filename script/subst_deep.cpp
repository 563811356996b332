/*
 * Splits the call at its two closing parentheses into text, pass count and format, and then
 * repeats the list's substitution on its own result.
 */
#include "script/subst_deep.h"

#include "base/number_text.h"
#include "base/text_scan.h"
#include "script/subst_func_list.h"
#include "script/subst_scan.h"

#include <cstring>
#include <optional>

namespace {

// Bounds the work for a text that reproduces its own call on each pass.
constexpr int kMostPasses = 16;

} // namespace

SubstResult SubstDeep::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    if (text == nullptr || text[0] != '(' || text[1] != '(')
        return SubstResult::declined();
    const char* outer = find_closing(text, '(', ')');
    const char* inner = find_closing(text + 1, '(', ')');
    if (outer == nullptr || inner == nullptr)
        return SubstResult::declined();
    if (consumed != nullptr)
        *consumed = static_cast<int>(outer - text + 1);
    if (inner == text + 2)
        return SubstResult::removed();

    // Reads a count only between the two closing parentheses; none, 0 or 17 gives 16 passes.
    const char* p = skipspace(inner + 1);
    int passes = p < outer && *p >= '0' && *p <= '9' ? bounded_atoi(p) : 0;
    if (passes < 1 || passes > kMostPasses)
        passes = kMostPasses;
    // The search starts behind the inner parenthesis, so a colon within the text is not taken for
    // the format.
    const char* colon = static_cast<const char*>(std::memchr(inner + 1, ':', outer - inner - 1));
    const std::string format = colon != nullptr ? std::string(colon + 1, outer) : "";

    std::optional<std::string> value(std::in_place, text + 2, inner);
    SubstFuncList* list = getList();
    // A text without these characters gets no pass. A pass without a result ends the loop, and the
    // call is removed.
    for (; value && passes > 0 && value->find_first_of("#@$") != std::string::npos; --passes)
        value = list != nullptr ? list->Substitute(context, value->c_str()) : std::nullopt;
    if (!value)
        return SubstResult::removed();
    if (colon != nullptr && !subst_format(*value, format))
        return SubstResult::removed();
    return SubstResult::replaced(std::move(*value));
}
