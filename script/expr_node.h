#pragma once
// The node of a compiled expression, which is also every value the evaluator produces, with its
// type codes (a stored format: procedure files carry them), constructors and freeing. A tree
// belongs to whoever built it; no shared state, any thread.

#include <cstddef>
#include <cstdint>

namespace script {

// Node type codes. Codes between and around them are no node types.
enum ExprType : std::int32_t {
    kExprNull = 160,     // the null value (a missing function argument)
    kExprInt = 161,      // integer from built-in functions and procedure files
    kExprLong = 162,     // integer literal
    kExprString = 163,   // string literal (text)
    kExprBool = 164,     // TRUE (1) or FALSE (0)
    kExprDouble = 165,   // decimal literal
    kExprTime = 166,     // seconds since 1970-01-01 00:00 UTC
    kExprName = 177,     // a name, resolved at evaluation (text)
    kExprFuncName = 178, // the name of a called function (text)
    kExprOr = 179,
    kExprAnd = 180,
    kExprNot = 181,     // first only
    kExprCall = 182,    // first the function name, second the argument list
    kExprNextArg = 183, // first one argument, second the rest of the list
    kExprAdd = 193,
    kExprSub = 194,
    kExprMul = 195,
    kExprDiv = 196,
    kExprMod = 197,
    kExprGreater = 198,
    kExprGreaterEqual = 199,
    kExprLess = 200,
    kExprLessEqual = 201,
    kExprEqual = 202,
    kExprNotEqual = 203,
    kExprPlus = 204,  // unary +, first only
    kExprMinus = 205, // unary -, first only
};

} // namespace script

struct ExprNode {
    std::int32_t type;
    union {
        std::int32_t integer; // 161, 162; 164 as 0 or 1
        double real;          // 165
        std::int64_t time;    // 166
    } value;
    // The operands of the operator types (179 to 205); null for every other type.
    ExprNode* first;
    ExprNode* second;

    // The NUL-terminated text of 163, 177 and 178, stored inside the node; null for other types.
    char* text() { return isTextType(type) ? reinterpret_cast<char*>(this + 1) : nullptr; }
    const char* text() const {
        return isTextType(type) ? reinterpret_cast<const char*>(this + 1) : nullptr;
    }
    // True for the types that hold a text: 163, 177 and 178.
    static bool isTextType(int type) {
        return type == script::kExprString || type == script::kExprName ||
               type == script::kExprFuncName;
    }
};

// The type's name as error reports print it; "unknown error" for a code that is no node type.
const char* expr_typename(int type);

// Constructors; each returns null when memory is exhausted. A refused type also gives null.
ExprNode* expr_newnull();
// A node of type 163, 177 or 178 holding the first n characters of text (fewer when text ends
// before); a null text gives the empty text.
ExprNode* expr_newtext(int type, const char* text, std::size_t n);
ExprNode* expr_newbool(int value);
ExprNode* expr_newlong(std::int32_t value);
ExprNode* expr_newdouble(double value);
// An operator node of type 179 to 181, 183 or 193 to 205 over first (second link null). On null
// the caller still owns first.
ExprNode* expr_newop(int type, ExprNode* first);
// A call node (182) over a function-name node and its argument list (either may be null). On
// null the caller still owns both.
ExprNode* expr_newcall(ExprNode* name, ExprNode* arguments);

// Frees a tree with every node its operators own; null is accepted. Deep trees are freed without
// recursion.
void expr_freenode(ExprNode* tree);
// Frees *tree and sets it to null; a null pointer is accepted.
void expr_free(ExprNode** tree);
