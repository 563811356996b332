#pragma once
// "___YRQCmd" (argument, substituted: one SQL statement, which may be enclosed in quotes): runs
// the statement through the session's one-statement service, on the connection of the context's
// folder or, when the context names no folder, on the default connection. 0 ran; -1 without a
// tagged context, with an empty argument or statement, or when the statement failed (the
// CMD_ERROR_* variables then tell why).

#include "functions/framework/public_func_vtl.h"

class CSQLCommand_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
