#pragma once
// Symbol lists of procedure modules and the named expressions (FUN symbols) in them: a symbol of
// kind 0 with a tree is a named expression that names in conditions resolve to. Each module keeps
// its own list (reached through the working-data context, used by one thread at a time); symbols
// loaded without a module go to the process-wide list, which a reader/writer lock guards and
// which lives until the process ends. Trees found stay owned by their list.

#include "script/expr_eval_state.h"
#include "script/expr_node.h"

#include <string>
#include <vector>

struct VTL_DB_WD;

struct ExprSymbol {
    char* name;         // heap text
    unsigned char kind; // kExprSymbolFun for a named expression
    ExprNode* tree;     // compiled expression, owned by the symbol (may be null)
    ExprSymbol* next;
};

struct ExprSymbolBlock {
    ExprSymbol* symbols;
    ExprSymbolBlock* next;
    char* name; // heap text: the group the block holds, null when it has none
};

struct ExprSymbolList {
    ExprSymbolBlock* blocks;
};

inline constexpr unsigned char kExprSymbolFun = 0;

// Adds a symbol to the list's last block (a first block is made for an empty list); a null list
// is the process-wide one. The list takes the tree. 0, or -1 for a blank name or when memory runs
// out (the tree is freed then).
int symlist_add(ExprSymbolList* list, const char* name, unsigned char kind, ExprNode* tree);
// Starts a new, empty block of the named group (may be null) at the end of the list (a null list
// is the process-wide one); later symlist_add calls fill it. 0, or -1 when memory runs out.
int symlist_addblock(ExprSymbolList* list, const char* group);
// Appends, block by block, the block's group name ("(null)" when it has none) and then the names
// of its symbols; a null list is the process-wide one.
void symlist_names(const ExprSymbolList* list, std::vector<std::string>& names);
// Whether the list (a null list is the process-wide one) has a block.
bool symlist_hasblock(const ExprSymbolList* list);
// The tree of the FUN symbol of that name (exact case) in the list, else (when the list holds no
// symbol of that name of another kind) in the process-wide list; null when there is none.
const ExprNode* symlist_find(const ExprSymbolList* list, const char* name);
// As symlist_find, logging 1113 when there is none.
const ExprNode* fun_get(const ExprSymbolList* list, const char* name);
// Frees the context's module list, or the process-wide list without a context.
void symlist_free(VTL_DB_WD* context);

// 1 when the context's module list (the process-wide list without a context) yields the FUN
// symbol.
int fun_defined(const void* context, const char* name);
// Evaluates the FUN symbol of the list: 1 TRUE, 0 FALSE, 1050 no result, 1066 not boolean, an
// evaluation error's code, -1 when no state can be made.
int fun_eval(const void* context, const ExprSymbolList* list, const char* name);
// 0 for an empty name or a TRUE symbol, 1 for FALSE, -1 (logged, 1114) for anything else.
int fun_check(const void* context, const char* name);
// The FUN symbol printed as "name=<tree>" ("(unknown)" when there is none) as a heap text; null
// for an empty name. With debug bit 0x20 it is also kept in "_dmpname.fun".
char* dumpfun(const ExprSymbolList* list, const char* name);

// The resolver of named expressions: the symbol's tree evaluated with the same state, guarded
// against symbols that reach themselves (-2 with a 4722 line).
int expr_resolve_fun(EvalState* state, const char* name);
