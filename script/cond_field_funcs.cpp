// The field table of the condition functions: fieldexist, field, fieldlen, fielddec, fieldtype
// and fieldflag, each taking a field name or a field number of the context's record.
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "script/cond_func_registry.h"
#include "script/expr_error.h"
#include "script/vtl_db_wd.h"

using namespace script;

namespace {

// What builtin_fieldarg gives for a string argument without text.
constexpr int kNoText = -kExprInvalidArgument;

// The field number an argument names: a name of the folder (-1 unknown), a number within the
// record's field count (else -1); -1 without a context or for other types, kNoText for a string
// without text.
int builtin_fieldarg(EvalState* state, const ExprNode* argument) {
    // builtin_context gives null for a null state as well, so the test below also guards the state
    // calls that follow.
    VTL_DB_WD* context = builtin_context(state);
    if (context == nullptr || argument == nullptr)
        return -1;
    if (state->isString(state, argument)) {
        char* text = state->stringValue(state, argument);
        if (text == nullptr)
            return kNoText;
        // The text is trimmed in place before the lookup, so blanks around a name don't take part
        // in it. The buffer goes back through stringFree only after getFieldNo has read it.
        trim(text, text);
        const int number = context->getFieldNo(text);
        state->stringFree(state, text);
        return number;
    }
    if (state->isInt(state, argument) || state->isLong(state, argument)) {
        const int number = state->getLong(state, argument);
        // With 5 fields, the numbers 0 to 4 pass and 5 or -3 gives -1, so callers can hand a
        // non-negative result straight to the record.
        return number >= 0 && number < context->getFieldCount() ? number : -1;
    }
    return -1;
}

// The result is set before the code is chosen, so a string without text leaves false behind
// together with the error. A name or number that matches no field is an ordinary false.
int fieldexist(EvalState* state, const ExprNode* field) {
    const int number = builtin_fieldarg(state, field);
    state->setResultBool(state, number >= 0 ? 1 : 0);
    return number == kNoText ? kExprInvalidArgument : kExprOk;
}

// Works in both directions: a name gives its field number, a number gives the field's name. The
// result type therefore follows the argument type, which is tested again here because
// builtin_fieldarg's -1 doesn't tell the types apart.
int field(EvalState* state, const ExprNode* field) {
    VTL_DB_WD* context = builtin_context(state);
    if (context == nullptr) {
        state->setResultBool(state, 0);
        return kExprInvalidArgument;
    }
    const int number = builtin_fieldarg(state, field);
    if (state->isString(state, field)) {
        if (number == kNoText) {
            state->setResultBool(state, 0);
            return kExprInvalidArgument;
        }
        // An unknown name is no error here; the expression receives -1 as its value.
        return state->setResultLong(state, number);
    }
    if (state->isInt(state, field) || state->isLong(state, field)) {
        char* name = number >= 0 ? context->getFieldName(number) : nullptr;
        // The code is kept in a variable because the name must be freed after the result is set
        // and before returning. A number out of range gives an empty string.
        const int code = state->setResultString(state, name != nullptr ? name : "", 0);
        str_free(&name);
        return code;
    }
    state->setResultBool(state, 0);
    return kExprArgument1;
}

int fieldlen(EvalState* state, const ExprNode* field) {
    // Set first, so that each early return below leaves a defined result of 0.
    state->setResultLong(state, 0);
    VTL_DB_WD* context = builtin_context(state);
    if (context == nullptr)
        return kExprInvalidArgument;
    const int number = builtin_fieldarg(state, field);
    if (number == kNoText)
        return kExprInvalidArgument;
    if (number < 0)
        return -1;
    return state->setResultLong(state, context->getFieldLen(number));
}

int fielddec(EvalState* state, const ExprNode* field) {
    state->setResultLong(state, 0);
    VTL_DB_WD* context = builtin_context(state);
    if (context == nullptr)
        return kExprInvalidArgument;
    const int number = builtin_fieldarg(state, field);
    if (number == kNoText)
        return kExprInvalidArgument;
    // An unknown field counts as 0 decimals with kExprOk, whereas fieldlen returns -1 for the same
    // argument.
    if (number < 0)
        return kExprOk;
    return state->setResultLong(state, context->getFieldDec(number));
}

int fieldtype(EvalState* state, const ExprNode* field) {
    VTL_DB_WD* context = builtin_context(state);
    const int number = builtin_fieldarg(state, field);
    // Both negative answers of builtin_fieldarg, unknown field and string without text, end in the
    // same error with an empty result.
    if (context == nullptr || number < 0) {
        state->setResultString(state, "", 0);
        return kExprInvalidArgument;
    }
    const char letter[2] = {context->getFieldTypeLetter(number), '\0'};
    return state->setResultString(state, letter, 0);
}

// The argument is not looked at: the result is 0 for any field, known or not.
int fieldflag(EvalState* state, const ExprNode*) {
    return state->setResultLong(state, 0);
}

// The count in a row must match the handler's parameters, because the stored pointer has lost its
// form and is cast back by that count.
const CondFuncDef kFieldTable[] = {
    {"fieldexist", 1, cond_handler(fieldexist)}, {"field", 1, cond_handler(field)},
    {"fieldlen", 1, cond_handler(fieldlen)},     {"fielddec", 1, cond_handler(fielddec)},
    {"fieldtype", 1, cond_handler(fieldtype)},   {"fieldflag", 1, cond_handler(fieldflag)},
};

} // namespace

std::span<const CondFuncDef> condfunc_field_table() {
    return kFieldTable;
}
