#pragma once
// "___ReturnString": the return string through which a called function hands back a text. Execute
// sets it to the substituted argument (empty for none) and gives 0; ExecuteStr answers the
// "#(___ReturnString[:format])" and "#(Call function argument [text | :format])" calls of a
// substituted text (builtins::ParseReturnStringCall). Each session's table has one, so each
// session has one return string; used on the session's thread.

#include "functions/framework/public_func_vtl.h"

#include <string>

class CStringFunction_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
    // For text after a "#" in one of the two forms: the return string with the format letters
    // applied, as a heap text (str_free), with *consumed the call's length; null with *consumed
    // the call's length when that gives an empty text (the call vanishes); null with *consumed 0
    // for any other text. The call form empties the return string and calls the function
    // through the session's function dispatch with the context, argument and text first.
    char* ExecuteStr(VTL_DB_WD* context, const char* text, int* consumed) override;

    const std::string& GetReturnString() const { return m_returnString; }

private:
    std::string m_returnString;
};
