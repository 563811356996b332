#pragma once
// The compiler of expression texts into ExprNode trees (script/expr_node.h), with the error codes
// of script/expr_error.h. It keeps no shared state: any number of threads may compile at once.

#include "script/expr_node.h"

#include <cstddef>

// Compiles text (NUL-terminated, read as ExprLexer reads it with length) and stores the tree in
// *tree: 0 and a tree the caller frees with expr_free, or an error code and null. An empty text
// is TRUE. Parentheses, unary operators and call arguments nested deeper than 1,024 levels give
// 1000; chains of binary operators are not nesting and have no limit.
int expr_compile(const char* text, std::size_t length, ExprNode** tree);
