// The text functions of the general table: prefix, wildcard and byte-order comparisons, numeric
// comparisons by name, emptiness and variable tests, and pieces of a string argument's own text.
#include "base/text_scan.h"
#include "base/wildcard.h"
#include "interfaces/session.h"
#include "script/cond_arg_text.h"
#include "script/cond_general_handlers.h"
#include "script/expr_error.h"
#include "script/expr_eval.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace script::general {

namespace {

// The session of the state's tagged context; null without one.
ISession* session_of(EvalState* state) {
    VTL_DB_WD* context = builtin_context(state);
    return context != nullptr ? context->getCU() : nullptr;
}

// Sets FALSE and reports 1050 when either string value is missing; otherwise sets the test's
// answer on the two values.
template <class Test>
int compare_values(EvalState* state, const ExprNode* a, const ExprNode* b, Test test) {
    // Both arguments are evaluated before either is checked, so the second is read even when the
    // first has no value.
    const std::optional<std::string> first = cond_string_value(state, a, false);
    const std::optional<std::string> second = cond_string_value(state, b, false);
    if (!first || !second) {
        state->setResultBool(state, 0);
        return kExprInvalidArgument;
    }
    return state->setResultBool(state, test(*first, *second) ? 1 : 0);
}

// The byte-order comparison of the C library (unsigned characters) of two string values.
template <class Test>
int compare_bytes(EvalState* state, const ExprNode* a, const ExprNode* b, Test test) {
    // Going through c_str() means that a value with a zero byte inside is compared only up to that
    // byte.
    return compare_values(state, a, b, [test](const std::string& x, const std::string& y) {
        return test(std::strcmp(x.c_str(), y.c_str()));
    });
}

int set_text(EvalState* state, const std::string& text) {
    return state->setResultString(state, text.c_str(), static_cast<int>(text.size()));
}

} // namespace

// TRUE when the second value begins with the first: "AB" and "ABC" match, while "ABC" and "AB" do
// not, since the shorter piece of the second differs from the first. An empty first value matches
// any second one.
int comp(EvalState* state, const ExprNode* a, const ExprNode* b) {
    return compare_values(state, a, b, [](const std::string& x, const std::string& y) {
        return y.compare(0, x.size(), x) == 0;
    });
}

// The arguments change places: the function takes the pattern first, wildmatch the text first. A 0
// from wildmatch means a match.
int wcomp(EvalState* state, const ExprNode* pattern, const ExprNode* text) {
    return compare_values(state, pattern, text, [](const std::string& p, const std::string& t) {
        return wildmatch(t.c_str(), static_cast<int>(t.size()), p.c_str()) == 0;
    });
}

// Compares at most n bytes. "ABCD" and "ABXY" are equal for n = 2 but not for n = 3. A negative n
// stands for the length of the first value, which makes it a prefix test like comp, and n = 0
// makes any two values equal. A value that ends early is not padded: "AB" and "ABC" differ for n =
// 3.
int ncomp(EvalState* state, const ExprNode* a, const ExprNode* b, const ExprNode* n) {
    const int count = state->getInt(state, n);
    return compare_values(state, a, b, [count](const std::string& x, const std::string& y) {
        const std::size_t length = count < 0 ? x.size() : static_cast<std::size_t>(count);
        return std::strncmp(x.c_str(), y.c_str(), length) == 0;
    });
}

// A missing value counts as empty, not as an error. The leading :: is needed, because a plain
// empty would name this function and not the text test from the base code.
int empty(EvalState* state, const ExprNode* x) {
    const std::optional<std::string> value = cond_string_value(state, x, false);
    return state->setResultBool(state, !value || ::empty(value->c_str()) ? 1 : 0);
}

// FALSE is set first so that the early returns below already have a result. A variable that exists
// with an empty text counts as not defined.
int isdefined(EvalState* state, const ExprNode* name) {
    state->setResultBool(state, 0);
    const std::optional<std::string> value = cond_string_value(state, name, true);
    if (!value)
        return kExprInvalidArgument;
    ISession* session = session_of(state);
    // A missing session or an empty name is an ordinary FALSE; only a name without a string value
    // is reported as an error.
    if (session == nullptr || value->empty())
        return kExprOk;
    const std::optional<std::string> variable = session->GetEnvironment().get(value->c_str());
    return state->setResultBool(state, variable && !variable->empty() ? 1 : 0);
}

// The last argument of expr_numcompare selects the relation: 0 to 5 stand for equal, greater,
// less, greater or equal, less or equal and not equal. The numbers must stay in step with that
// function.
int eq(EvalState* state, const ExprNode* a, const ExprNode* b) {
    return expr_numcompare(state, a, b, 0);
}
int gt(EvalState* state, const ExprNode* a, const ExprNode* b) {
    return expr_numcompare(state, a, b, 1);
}
int lt(EvalState* state, const ExprNode* a, const ExprNode* b) {
    return expr_numcompare(state, a, b, 2);
}
int ge(EvalState* state, const ExprNode* a, const ExprNode* b) {
    return expr_numcompare(state, a, b, 3);
}
int le(EvalState* state, const ExprNode* a, const ExprNode* b) {
    return expr_numcompare(state, a, b, 4);
}
int ne(EvalState* state, const ExprNode* a, const ExprNode* b) {
    return expr_numcompare(state, a, b, 5);
}

// The a forms turn the sign of the byte comparison into an answer. Digits count as characters
// here: alt of "10" and "9" is TRUE because '1' sorts before '9', and capital letters sort before
// small ones in ASCII.
int aeq(EvalState* state, const ExprNode* a, const ExprNode* b) {
    return compare_bytes(state, a, b, [](int order) { return order == 0; });
}
int agt(EvalState* state, const ExprNode* a, const ExprNode* b) {
    return compare_bytes(state, a, b, [](int order) { return order > 0; });
}
int alt(EvalState* state, const ExprNode* a, const ExprNode* b) {
    return compare_bytes(state, a, b, [](int order) { return order < 0; });
}
int age(EvalState* state, const ExprNode* a, const ExprNode* b) {
    return compare_bytes(state, a, b, [](int order) { return order >= 0; });
}
int ale(EvalState* state, const ExprNode* a, const ExprNode* b) {
    return compare_bytes(state, a, b, [](int order) { return order <= 0; });
}
int ane(EvalState* state, const ExprNode* a, const ExprNode* b) {
    return compare_bytes(state, a, b, [](int order) { return order != 0; });
}

// Measures the argument's own text in bytes, so a multi-byte character counts more than once. An
// argument that is not a string gives -1 and an error; a string with no text gives 0. The std::
// inside is needed, since this function hides the C library's name.
int strlen(EvalState* state, const ExprNode* s) {
    if (!state->isString(state, s)) {
        state->setResultLong(state, -1);
        return kExprInvalidArgument;
    }
    const char* text = cond_own_text(state, s);
    return state->setResultLong(state,
                                static_cast<std::int32_t>(text != nullptr ? std::strlen(text) : 0));
}

// Cuts from the argument's own text with a start counted from 0. "ABCDEF" with start 2 and length
// 3 has 4 bytes left, takes 3 and gives "CDE"; length 10 is cut to those 4, and a negative length
// also takes the whole rest, "CDEF".
int substr(EvalState* state, const ExprNode* s, const ExprNode* start, const ExprNode* length) {
    if (!state->isString(state, s)) {
        set_text(state, "");
        return kExprInvalidArgument;
    }
    const char* own = cond_own_text(state, s);
    const std::string text = own != nullptr ? own : "";
    // A negative start counts as the beginning: the text is never indexed before it.
    const std::int32_t from = std::max<std::int32_t>(state->getInt(state, start), 0);
    const std::int32_t count = state->getInt(state, length);
    // Keeps the subtraction below from wrapping around, as both sides are unsigned, and keeps
    // std::string::substr from throwing. A start equal to the size passes and gives an empty text.
    if (text.size() < static_cast<std::size_t>(from))
        return set_text(state, "");
    const std::size_t left = text.size() - static_cast<std::size_t>(from);
    const std::size_t take = count < 0 ? left : std::min(left, static_cast<std::size_t>(count));
    return set_text(state, text.substr(static_cast<std::size_t>(from), take));
}

// Gives the text from the first hit to the end, not a position: "A.B.C" and "." give ".B.C". Only
// the first byte of the second argument is searched for.
int strchr(EvalState* state, const ExprNode* s, const ExprNode* c) {
    const char* text = cond_own_text(state, s);
    const char* wanted = cond_own_text(state, c);
    // An empty search text has to be caught here, because std::strchr given a zero byte finds the
    // terminator and would report a hit.
    if (text == nullptr || wanted == nullptr || *wanted == '\0')
        return set_text(state, "");
    const char* found = std::strchr(text, *wanted);
    return set_text(state, found != nullptr ? found : "");
}

// Hands on the argument's string value unchanged, whereas envprep takes the argument's own text
// and expands it through the session's environment.
int strprep(EvalState* state, const ExprNode* s) {
    const std::optional<std::string> value = cond_string_value(state, s, false);
    if (!value) {
        set_text(state, "");
        return kExprInvalidArgument;
    }
    return set_text(state, *value);
}

int envprep(EvalState* state, const ExprNode* s) {
    const char* own = cond_own_text(state, s);
    // The own text is fetched before this type check but used only after it, so a non-string
    // argument ends in the error whatever that text was.
    if (!state->isString(state, s)) {
        set_text(state, "");
        return kExprInvalidArgument;
    }
    ISession* session = session_of(state);
    if (session == nullptr || own == nullptr)
        return set_text(state, "");
    return set_text(state, session->GetEnvironment().expand(own));
}

} // namespace script::general
