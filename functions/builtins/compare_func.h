#pragma once
// "___Compare" (argument "type;text1;text2", the texts substituted): compares the texts, exactly
// over the length of text1 or by wildcard pattern (text1 the pattern), or tests text1 for
// emptiness. Types 0 and 2 answer 0 for a match, 1 and 3 answer 1; 10 answers 1 and 11 answers 0
// for an empty text1; any other type -1 (logged, 3580).

#include "functions/framework/public_func_vtl.h"

class CCompare_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
