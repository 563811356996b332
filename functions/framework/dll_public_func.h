#pragma once
// CPublicFuncDLL, a public function of a plug-in library: the library's export of the function's
// name, called with a callback block for the caller's context, the argument substituted for that
// context and the caller's text unchanged. Conditions, rights and defaults behave as for the
// built-in functions; the help text is the descriptor's description. The function belongs to its
// library's table and runs on the caller's thread.

#include "functions/framework/public_func_vtl.h"
#include "interfaces/dll_callback_block.h"

class CPublicFuncDLL : public CPublicFuncVTL {
public:
    CPublicFuncDLL(DllPublicFunction function, CPublicFuncList* list, const char* name, int flags);

    // The export's result; -999 without an export or a block, or when the export threw (logged,
    // 5155). The current directory and the caller's selection and view are as before the call; the
    // block lives on when the library took a reference to its context. An argument whose
    // substitution gives nothing is passed as it stands.
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
    // "<name>\n" without a help text; "<name>\t\"<help>\"\n" for a name of 24 characters or more;
    // else the name, blanks up to column 24, "\t\"<help>\"\n". Nothing for a blank name. 0; -1
    // without a stream.
    int Print(FILE* stream) override;

private:
    DllPublicFunction m_function;
};
