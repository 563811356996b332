#include "script/expr_node.h"

#include <cstdlib>
#include <cstring>
#include <new>

using namespace script;

namespace {

// Types whose second link is an operand the node owns.
bool owns_second(int type) {
    return type == kExprOr || type == kExprAnd || type == kExprCall || type == kExprNextArg ||
           (type >= kExprAdd && type <= kExprNotEqual);
}

// Types whose first link is an operand the node owns.
bool owns_first(int type) {
    return owns_second(type) || type == kExprNot || type == kExprPlus || type == kExprMinus;
}

// A zeroed node of the type with room for a text of textLength characters after it, its end
// marked. The caller fills the text.
ExprNode* new_node(int type, std::size_t textLength) {
    // malloc and clearing only the node: small blocks come from the thread's cache, which calloc
    // passes by.
    auto* memory = static_cast<char*>(std::malloc(sizeof(ExprNode) + textLength + 1));
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, sizeof(ExprNode));
    memory[sizeof(ExprNode) + textLength] = '\0';
    ExprNode* node = new (memory) ExprNode{};
    node->type = type;
    return node;
}

} // namespace

const char* expr_typename(int type) {
    switch (type) {
    case kExprNull:
        return "Null-value";
    case kExprInt:
        return "integer-value";
    case kExprLong:
        return "long-value";
    case kExprString:
        return "string-value";
    case kExprBool:
        return "boolean-value";
    case kExprDouble:
        return "double-value";
    case kExprTime:
        return "time-value";
    case kExprName:
        return "name";
    case kExprFuncName:
        return "internal function name";
    case kExprOr:
        return "logical OR";
    case kExprAnd:
        return "logoical AND";
    case kExprNot:
        return "logoical NOT";
    case kExprCall:
        return "internal function call";
    case kExprNextArg:
        return "next argument";
    case kExprAdd:
        return "addition";
    case kExprSub:
        return "subtraction";
    case kExprMul:
        return "multiplication";
    case kExprDiv:
        return "division";
    case kExprMod:
        return "modulo";
    case kExprGreater:
        return "> (greater than)";
    case kExprGreaterEqual:
        return ">= (greater or equal)";
    case kExprLess:
        return "< (lower than)";
    case kExprLessEqual:
        return "<= (lower or equal)";
    case kExprEqual:
        return " == (equal)";
    case kExprNotEqual:
        return "!= (not equal)";
    case kExprPlus:
        return "sign +";
    case kExprMinus:
        return "sign -";
    default:
        return "unknown error";
    }
}

ExprNode* expr_newnull() {
    return new_node(kExprNull, 0);
}

ExprNode* expr_newtext(int type, const char* text, std::size_t n) {
    if (!ExprNode::isTextType(type))
        return nullptr;
    const std::size_t length = text != nullptr ? strnlen(text, n) : 0;
    ExprNode* node = new_node(type, length);
    if (node != nullptr && length > 0)
        std::memcpy(node->text(), text, length);
    return node;
}

ExprNode* expr_newbool(int value) {
    ExprNode* node = new_node(kExprBool, 0);
    if (node != nullptr)
        node->value.integer = value != 0 ? 1 : 0;
    return node;
}

ExprNode* expr_newlong(std::int32_t value) {
    ExprNode* node = new_node(kExprLong, 0);
    if (node != nullptr)
        node->value.integer = value;
    return node;
}

ExprNode* expr_newdouble(double value) {
    ExprNode* node = new_node(kExprDouble, 0);
    if (node != nullptr)
        node->value.real = value;
    return node;
}

ExprNode* expr_newop(int type, ExprNode* first) {
    if (!owns_first(type) || type == kExprCall)
        return nullptr;
    ExprNode* node = new_node(type, 0);
    if (node != nullptr)
        node->first = first;
    return node;
}

ExprNode* expr_newcall(ExprNode* name, ExprNode* arguments) {
    ExprNode* node = new_node(kExprCall, 0);
    if (node != nullptr) {
        node->first = name;
        node->second = arguments;
    }
    return node;
}

void expr_freenode(ExprNode* tree) {
    // The walk only ever descends second links: a first operand that has a second link of its
    // own is rotated above its parent, one without is freed in place. No recursion and no extra
    // memory, so a chain of any length is freed.
    while (tree != nullptr) {
        ExprNode* first = owns_first(tree->type) ? tree->first : nullptr;
        if (first == nullptr) {
            ExprNode* second = owns_second(tree->type) ? tree->second : nullptr;
            std::free(tree);
            tree = second;
        } else if (owns_second(first->type)) {
            tree->first = first->second;
            first->second = tree;
            tree = first;
        } else {
            tree->first = owns_first(first->type) ? first->first : nullptr;
            std::free(first);
        }
    }
}

void expr_free(ExprNode** tree) {
    if (tree == nullptr)
        return;
    expr_freenode(*tree);
    *tree = nullptr;
}
