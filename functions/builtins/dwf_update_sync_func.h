#pragma once
// "___DWFUpdateSync" (argument: an optional number): makes the DWF file of the context's document
// container through the modules' "CreateDWF", one process at a time per container; its result, or
// the argument's number when the record's document type names no container or another process
// holds the container's semaphore.

#include "functions/framework/public_func_vtl.h"

struct ISession;

class CDwfUpdateSync_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

namespace builtins {

// Beside the container, its path without the extension and ".semdwf" names the semaphore file
// (its missing folders made), taken for 12 hours with the session's USERID as content. Held:
// "CreateDWF" is called through the object model with the container's path as one quoted word,
// its script markers escaped, its result returned and the semaphore released (a path holding both
// kinds of quote is logged, 3497, and not handed over: result as given). Held elsewhere: result
// as given.
int CreateDwfUnderSemaphore(ISession& session, VTL_DB_WD* context, const char* containerPath,
                            int result);

} // namespace builtins
