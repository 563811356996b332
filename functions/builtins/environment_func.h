#pragma once
// "___Environment" (argument: statements separated by ';' outside quotes, each substituted on its
// own): runs each as an environment statement of the session, except that "write <file>" and
// "xwrite <file>" write the session's environment dictionary to the file (DumpSessionEnvironment)
// and "read <file>" runs every line of the file as a statement (the words in lower case, each
// followed by a blank). 0 when at least one statement took effect; -1 for an empty argument or
// when none did. A missing file name (3592) or a file that cannot be opened (3590) is logged.

#include "functions/framework/public_func_vtl.h"

class CEnvironment_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
