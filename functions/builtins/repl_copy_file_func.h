#pragma once
// "___ReplicatorCopyFile" (argument, substituted: the words of the replicator's copy,
// builtins::RebuildReplCopyLine): calls the installed function "ReplTextcopy" through the object
// model with the rebuilt line and an empty text. The password it carries in the clear reaches
// that function only: while it runs, log and trace lines of the session's thread show "***" in
// its place. Its result (99 when no such function is installed); -1 without a tagged context,
// -2 for an empty argument, -3 when it substitutes to nothing, -4 when memory runs out.

#include "functions/framework/public_func_vtl.h"

class CReplCopyFile_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
