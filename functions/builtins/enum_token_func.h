#pragma once
// "___EnumToken" (argument: a token text and a function name, as two words): calls the function
// once for each token of the text as the expression tokenizer reads it (operators, punctuation,
// double-quoted strings, numbers, names; white space only separates them), with the token as the
// argument and this call's text as the text. In a working-data context an argument holding "#" or
// "@" is substituted as a whole first. The first result other than 0 ends the walk and is the
// result; 0 when every call answered 0; -2 for an empty argument, -1 when the substitution gives
// nothing, -3 without a token or a function name.

#include "functions/framework/public_func_vtl.h"

class CEnumToken_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
