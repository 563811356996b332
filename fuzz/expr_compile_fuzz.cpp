// The expression compiler: every text ends with a tree and 0 or with a compiler
// error code and no tree; trees hold only the node types the compiler makes,
// linked as the language builds them.
#include "script/expr_compiler.h"
#include "script/expr_error.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace script;

namespace {

bool is_compiler_code(int code) {
    switch (code) {
    case kExprOutOfMemory:
    case kExprUnexpectedToken:
    case kExprMissingClose:
    case kExprWrongOperator:
    case kExprUnexpectedParenthesis:
    case kExprOperandAfterClose:
    case kExprMissingQuote:
    case kExprUnexpectedComma:
    case kExprUnexpectedEnd:
    case kExprUnexpectedOperand:
        return true;
    default:
        return false;
    }
}

bool is_unary(int type) {
    return type == kExprNot || type == kExprPlus || type == kExprMinus;
}

bool is_binary(int type) {
    return type == kExprOr || type == kExprAnd || type == kExprNextArg ||
           (type >= kExprAdd && type <= kExprNotEqual);
}

// Walks the tree without recursion and checks each node's type, links and text.
void check_tree(const ExprNode* tree, size_t size) {
    std::vector<const ExprNode*> pending{tree};
    while (!pending.empty()) {
        const ExprNode* node = pending.back();
        pending.pop_back();
        if (node == nullptr)
            std::abort();
        const int type = node->type;
        if (type == kExprCall) {
            if (node->first == nullptr || node->first->type != kExprFuncName)
                std::abort();
            if (std::strlen(node->first->text()) > size)
                std::abort();
            if (node->second != nullptr)
                pending.push_back(node->second);
        } else if (is_binary(type)) {
            pending.push_back(node->first);
            pending.push_back(node->second);
        } else if (is_unary(type)) {
            if (node->second != nullptr)
                std::abort();
            pending.push_back(node->first);
        } else if (type == kExprString || type == kExprName) {
            if (std::strlen(node->text()) > size)
                std::abort();
        } else if (type == kExprBool) {
            if (node->value.integer != 0 && node->value.integer != 1)
                std::abort();
        } else if (type == kExprLong) {
            if (node->value.integer < 0)
                std::abort();
        } else if (type != kExprDouble) {
            std::abort(); // null, integer, time and function-name nodes stand nowhere
                          // else
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The compiler reads a NUL-terminated text; NULs inside the bytes end it
    // early.
    const std::string text(reinterpret_cast<const char*>(data), size);
    ExprNode* tree = nullptr;
    const int code = expr_compile(text.c_str(), size, &tree);
    if (code == 0) {
        if (tree == nullptr)
            std::abort();
        check_tree(tree, size);
    } else if (!is_compiler_code(code) || tree != nullptr ||
               std::strcmp(expr_errtext(code), "unknown Error") == 0) {
        std::abort();
    }
    expr_free(&tree);
    return 0;
}
