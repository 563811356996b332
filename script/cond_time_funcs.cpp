// The conversions and time functions of the general table: numbers and times of any argument
// type, the current and a file's time, and times printed as numbers or fourteen-digit stamps.
#include "base/number_text.h"
#include "script/cond_arg_text.h"
#include "script/cond_general_handlers.h"
#include "script/expr_error.h"
#include "script/expr_eval_values.h"
#include "script/time14.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

namespace script::general {

namespace {

// The low 32 bits of a time, as the unsigned number they form.
std::uint32_t low32(std::int64_t time) {
    // The conversion keeps the value modulo 2^32: 4294967297 becomes 1 and -1 becomes 4294967295.
    return static_cast<std::uint32_t>(time);
}

// Reads the argument as a long, not through getTime; localUTC and gmUTC share this.
std::time_t argument_time(EvalState* state, const ExprNode* x) {
    return static_cast<std::time_t>(state->getLong(state, x));
}

} // namespace

// Converts by the argument's type. Strings come first because they alone can fail: without a value
// the result is 0 with an error.
int INT(EvalState* state, const ExprNode* x) {
    if (state->isString(state, x)) {
        const std::optional<std::string> value = cond_string_value(state, x, true);
        if (!value) {
            state->setResultLong(state, 0);
            return kExprInvalidArgument;
        }
        return state->setResultLong(state, bounded_atoi(value->c_str()));
    }
    // Stays 0, with no error, for an argument of none of the types below. A time keeps its low 32
    // bits but is read as signed, so 2147483648 becomes -2147483648.
    std::int32_t result = 0;
    if (state->isInt(state, x) || state->isLong(state, x))
        result = state->getLong(state, x);
    else if (state->isDouble(state, x))
        result = expr_trunc32(state->getDouble(state, x));
    else if (state->isBool(state, x))
        result = state->getBool(state, x) != 0 ? 1 : 0;
    else if (state->isTime(state, x))
        result = static_cast<std::int32_t>(low32(state->getTime(state, x)));
    return state->setResultLong(state, result);
}

// Follows the same order of types as INT, but parses text with the locale's number rules and
// leaves a time unsigned: 2147483648 stays 2147483648.0 here.
int DOUBLE(EvalState* state, const ExprNode* x) {
    if (state->isString(state, x)) {
        const std::optional<std::string> value = cond_string_value(state, x, true);
        if (!value) {
            state->setResultDouble(state, 0.0);
            return kExprInvalidArgument;
        }
        return state->setResultDouble(state, locale_atof(value->c_str()));
    }
    double result = 0.0;
    if (state->isInt(state, x) || state->isLong(state, x))
        result = state->getLong(state, x);
    else if (state->isDouble(state, x))
        result = state->getDouble(state, x);
    else if (state->isBool(state, x))
        result = state->getBool(state, x) != 0 ? 1.0 : 0.0;
    else if (state->isTime(state, x))
        result = low32(state->getTime(state, x));
    return state->setResultDouble(state, result);
}

// Without a string value the result is the current time, set together with the error code, so a
// caller that ignores the code still finds a time and not zero.
int TIME(EvalState* state, const ExprNode* x) {
    const std::optional<std::string> value = cond_string_value(state, x, false);
    if (!value) {
        state->setResultTime(state, std::time(nullptr));
        return kExprInvalidArgument;
    }
    return state->setResultTime(state, str14_to_time(value->c_str()));
}

int UTCSystem(EvalState* state) {
    return state->setResultTime(state, std::time(nullptr));
}

// Takes the number as the time itself; text in stamp form is the business of TIME.
int UTC(EvalState* state, const ExprNode* x) {
    return state->setResultTime(state, state->getLong(state, x));
}

int strUTC(EvalState* state, const ExprNode* x) {
    // The 32 bits of the value as unsigned, as a 32-bit unsigned long prints them.
    char text[16];
    // The largest 32-bit number has ten digits, so it fits the 16 bytes with its terminator. A
    // value of -1 prints as 4294967295.
    std::snprintf(text, sizeof text, "%" PRIu32,
                  static_cast<std::uint32_t>(state->getLong(state, x)));
    return state->setResultString(state, text, 0);
}

// The buffer holds the fourteen digits and a terminator, while the length passed on counts the
// digits alone. gmUTC works the same way but uses UTC in place of local time.
int localUTC(EvalState* state, const ExprNode* x) {
    char stamp[15];
    return state->setResultString(state, localtime14(argument_time(state, x), stamp), 14);
}

int gmUTC(EvalState* state, const ExprNode* x) {
    char stamp[15];
    return state->setResultString(state, gmtime14(argument_time(state, x), stamp), 14);
}

} // namespace script::general
