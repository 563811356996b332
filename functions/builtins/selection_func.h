#pragma once
// "___Selection" (argument: action, selection name, further words): keeps the session's named
// selections: Crea(te) an empty one of the context's folder, Add or Remove the context's record,
// the records selected in the calling view ("mark", "__MARK__"), another named selection ("sele"
// name) or the records the view shows ("filt"), Remove "all", Destroy, Enum(erate) a function over
// its records, EnumStruct a function over its records and the elements linked below them. The
// name "__MARK__" stands for the records selected in the calling view (Enum and EnumStruct only).
// A refused line is logged (3650 to 3658, 3676) and answers -1, changing nothing. Its constructor
// registers the condition function isRecordInSelection. Runs on the session's calling thread.

#include "functions/framework/public_func_vtl.h"

class CSelection_PubFunc : public CPublicFuncVTL {
public:
    CSelection_PubFunc(CPublicFuncList* owner, const char* name, int flags);
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
