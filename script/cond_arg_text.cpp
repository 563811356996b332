#include "script/cond_arg_text.h"

#include "base/text_scan.h"

std::optional<std::string> cond_string_value(EvalState* state, const ExprNode* argument,
                                             bool trimmed) {
    if (argument == nullptr || !state->isString(state, argument))
        return std::nullopt;
    char* text = state->stringValue(state, argument);
    if (text == nullptr)
        return std::nullopt;
    if (trimmed)
        trim(text, text);
    std::string value = text;
    state->stringFree(state, text);
    return value;
}

const char* cond_own_text(EvalState* state, const ExprNode* argument) {
    if (argument == nullptr || !state->isString(state, argument))
        return nullptr;
    return state->getString(state, argument);
}
