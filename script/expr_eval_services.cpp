// The evaluation state: its making and freeing, the standard string callbacks and the twenty
// services that the evaluator and every condition-function handler use.
#include "base/heap_text.h"
#include "base/number_text.h"
#include "script/dll_callbacks.h"
#include "script/expr_error.h"
#include "script/expr_eval.h"
#include "script/expr_eval_values.h"
#include "script/vtl_db_wd.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

using namespace script;

namespace {

// The owned node made ready for a value of the type (not a text type): reused when there is one,
// whatever it held, since every node has room for a value.
ExprNode* owned_for_value(EvalState* state, int type) {
    // The node is made once and then kept: later number, truth-value and time setters only retype
    // it, so after the first one they need no memory and cannot fail. When it cannot be made, the
    // state's result stays as it was.
    if (state->ownedResult == nullptr) {
        state->ownedResult = expr_newlong(0);
        if (state->ownedResult == nullptr)
            return nullptr;
    }
    ExprNode* node = state->ownedResult;
    node->type = type;
    // The whole 64-bit value is cleared because the integer setters write only 32 bits of it.
    // Without this, a long set after a large time would keep the time's upper half beside it.
    node->value.time = 0;
    state->result = node;
    return node;
}

// The owned node replaced by a new text node.
int set_owned_text(EvalState* state, int type, const char* text, std::size_t length) {
    // The new node is made before the old one is freed, since text may point into the owned node
    // itself, as when a handler passes the current result's text back. It also leaves the previous
    // result intact when memory runs out.
    ExprNode* node = expr_newtext(type, text, length);
    if (node == nullptr)
        return kExprOutOfMemory;
    expr_freenode(state->ownedResult);
    state->ownedResult = node;
    state->result = node;
    return kExprOk;
}

// Only the pointer is stored: the node must outlive its use as the result, and the owned node
// stays for the next setter. A null node leaves the state without a result.
int set_node(EvalState* state, ExprNode* node) {
    if (state == nullptr)
        return kExprOutOfMemory;
    state->result = node;
    return kExprOk;
}

int set_func_name(EvalState* state, const char* text) {
    return set_owned_text(state, kExprFuncName, text, std::numeric_limits<std::size_t>::max());
}

int set_int(EvalState* state, std::int32_t value) {
    ExprNode* node = owned_for_value(state, kExprInt);
    if (node == nullptr)
        return kExprOutOfMemory;
    node->value.integer = value;
    return kExprOk;
}

int set_long(EvalState* state, std::int32_t value) {
    ExprNode* node = owned_for_value(state, kExprLong);
    if (node == nullptr)
        return kExprOutOfMemory;
    node->value.integer = value;
    return kExprOk;
}

int set_double(EvalState* state, double value) {
    ExprNode* node = owned_for_value(state, kExprDouble);
    if (node == nullptr)
        return kExprOutOfMemory;
    node->value.real = value;
    return kExprOk;
}

int set_string(EvalState* state, const char* text, int length) {
    // Lengths 0 and -1 both mean the whole text, so a length of 0 does not give an empty string.
    const std::size_t n =
        length < 1 ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(length);
    return set_owned_text(state, kExprString, text, n);
}

int set_bool(EvalState* state, int value) {
    ExprNode* node = owned_for_value(state, kExprBool);
    if (node == nullptr)
        return kExprOutOfMemory;
    // Stored as exactly 0 or 1, so 5 becomes 1; EvalCore::keep does the same to held values, and
    // the two must stay in step.
    node->value.integer = value != 0 ? 1 : 0;
    return kExprOk;
}

int set_time(EvalState* state, std::int64_t value) {
    ExprNode* node = owned_for_value(state, kExprTime);
    if (node == nullptr)
        return kExprOutOfMemory;
    node->value.time = value;
    return kExprOk;
}

int has_type(const ExprNode* node, int type) {
    return node != nullptr && node->type == type ? 1 : 0;
}

int is_int(EvalState*, const ExprNode* node) {
    return has_type(node, kExprInt);
}
int is_long(EvalState*, const ExprNode* node) {
    return has_type(node, kExprLong);
}
int is_double(EvalState*, const ExprNode* node) {
    return has_type(node, kExprDouble);
}
int is_string(EvalState*, const ExprNode* node) {
    return has_type(node, kExprString);
}
int is_bool(EvalState*, const ExprNode* node) {
    return has_type(node, kExprBool);
}
int is_time(EvalState*, const ExprNode* node) {
    return has_type(node, kExprTime);
}

std::int32_t get_long(EvalState* state, const ExprNode* node) {
    if (node == nullptr)
        return 0;
    if (node->type != kExprString)
        return expr_long_of(*node);
    // Goes through the state's own callbacks, so replaced ones take effect, and the text is freed
    // by the callback paired with the one that made it.
    char* text = state->stringValue(state, node);
    const std::int32_t value = text != nullptr ? bounded_atoi(text) : 0;
    // Also called when there was no text, so a replaced stringFree has to accept null.
    state->stringFree(state, text);
    return value;
}

double get_double(EvalState* state, const ExprNode* node) {
    if (node == nullptr)
        return 0.0;
    // A time gives its low 32 bits unsigned: 4294967295 reads as 4294967295.0 here but as -1
    // through get_long.
    if (node->type != kExprString)
        return expr_double_of(*node);
    char* text = state->stringValue(state, node);
    const double value = text != nullptr ? locale_atof(text) : 0.0;
    state->stringFree(state, text);
    return value;
}

// The pointer is into the node, not a copy: a later setter may free or reuse that node, so the
// text must be read or copied first.
const char* get_string(EvalState*, const ExprNode* node) {
    return node != nullptr && node->type == kExprString ? node->text() : nullptr;
}

// Does not convert: a long of 1 reads as 0 here, unlike in the number readers.
int get_bool(EvalState*, const ExprNode* node) {
    return node != nullptr && node->type == kExprBool && node->value.integer != 0 ? 1 : 0;
}

std::int64_t get_time(EvalState*, const ExprNode* node) {
    return node != nullptr && node->type == kExprTime ? node->value.time : 0;
}

} // namespace

std::int32_t expr_trunc32(double value) {
    // NaN is the one value unequal to itself. It would pass both range tests below as false and
    // reach the cast, which is undefined for it.
    if (!(value == value))
        return 0;
    // Clamped first because casting a double outside the 32-bit range is undefined: 3e9 gives
    // 2147483647.
    if (value >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

char* evalstate_stringvalue(EvalState* state, const ExprNode* node) {
    const char* text = node != nullptr ? node->text() : nullptr;
    if (text == nullptr || *text == '\0')
        return nullptr;
    // Without a usable context the text is copied unsubstituted, so either way the caller gets a
    // heap text of its own to free.
    VTL_DB_WD* context = state != nullptr ? as_vtl_db_wd(state->block.context) : nullptr;
    return context != nullptr ? heap_text_failure_as_none(context->substitute(text))
                              : str_dup(text);
}

void evalstate_stringfree(EvalState*, char* text) {
    // Only this function's copy of the pointer can be cleared; the caller's still holds the old
    // address.
    str_free(&text);
}

namespace {

// The state of no context with the standard services and no resolver, which every state starts
// as: copied whole, which costs less than filling it field by field.
const EvalState& blank_state() {
    // Built once, on first use, and only read afterwards, so threads can share it. The result, the
    // owned node and the resolver stay null from the zero initialisation.
    static const EvalState blank = [] {
        EvalState state{};
        dllcb_init(&state.block, nullptr);
        state.block.size = kEvalStateSize;
        state.stringValue = evalstate_stringvalue;
        state.stringFree = evalstate_stringfree;
        state.setResultNode = set_node;
        state.setResultFuncName = set_func_name;
        state.setResultInt = set_int;
        state.setResultLong = set_long;
        state.setResultDouble = set_double;
        state.setResultString = set_string;
        state.setResultBool = set_bool;
        state.setResultTime = set_time;
        state.isInt = is_int;
        state.isLong = is_long;
        state.isDouble = is_double;
        state.isString = is_string;
        state.isBool = is_bool;
        state.isTime = is_time;
        state.getInt = get_long;
        state.getLong = get_long;
        state.getDouble = get_double;
        state.getString = get_string;
        state.getBool = get_bool;
        state.getTime = get_time;
        return state;
    }();
    return blank;
}

// Copies a whole state. In pieces of at most 128 bytes the compiler copies with register moves;
// the whole block it would copy with a string instruction, whose start costs more than the copy.
void copy_state(EvalState* to, const EvalState& from) {
    constexpr std::size_t kPiece = 128;
    auto* target = reinterpret_cast<unsigned char*>(to);
    const auto* source = reinterpret_cast<const unsigned char*>(&from);
    // Keeps the last piece between 1 and 128 bytes: a state of 328 bytes is copied as 128, 128 and
    // 72. Growing past 384 needs a fourth piece.
    static_assert(sizeof(EvalState) > 2 * kPiece && sizeof(EvalState) <= 3 * kPiece,
                  "a state is copied in three pieces");
    std::memcpy(target, source, kPiece);
    std::memcpy(target + kPiece, source + kPiece, kPiece);
    std::memcpy(target + 2 * kPiece, source + 2 * kPiece, sizeof(EvalState) - 2 * kPiece);
}

} // namespace

int evalstate_init(EvalState* state, const void* context, EvalStringValue stringValue,
                   EvalStringFree stringFree, EvalResolver resolver) {
    // Overwrites everything without freeing, so a state that already owns a result node would leak
    // it.
    copy_state(state, blank_state());
    if (context != nullptr) {
        if (dllcb_init(&state->block, context) != 0)
            return -1;
        state->block.size = kEvalStateSize;
    }
    if (stringValue != nullptr)
        state->stringValue = stringValue;
    if (stringFree != nullptr)
        state->stringFree = stringFree;
    // Assigned even when null; EvalCore::leaf then answers every name with
    // kExprUnregisteredVariable.
    state->resolveName = resolver;
    return 0;
}

int evalstate_has_standard_numbers(const EvalState* state) {
    // Compares addresses, so one replaced service among these gives 0 even if it behaves alike.
    // Replaced string or name callbacks do not matter here.
    return state->setResultInt == set_int && state->setResultLong == set_long &&
                   state->setResultDouble == set_double && state->setResultBool == set_bool &&
                   state->setResultTime == set_time && state->getLong == get_long &&
                   state->getDouble == get_double
               ? 1
               : 0;
}

EvalState* evalstate_new(const void* context, EvalStringValue stringValue,
                         EvalStringFree stringFree, EvalResolver resolver) {
    auto* state = static_cast<EvalState*>(std::calloc(1, sizeof(EvalState)));
    // Null stands for both a lack of memory and a failed initialisation.
    if (state != nullptr &&
        evalstate_init(state, context, stringValue, stringFree, resolver) != 0) {
        std::free(state);
        return nullptr;
    }
    return state;
}

void evalstate_free(EvalState* state) {
    if (state != nullptr)
        dllcb_free(&state->block);
}
