#pragma once
// substRecordBuffer: the function of the session's normal substitution list for the named
// record buffers. It takes a call "(recordbuffer NAME text)" ("recordbuffer" in any case after
// optional blanks, then white space or ":") and hands it to the ExecuteStr of the session's
// built-in function "___RecordBuffer"; any other call, or one that function does not take, it
// declines. It has no usage text. Runs on the thread of its list's caller.

#include "functions/builtins/subst_builtin_call.h"

class substRecordBuffer : public SubstBuiltinCall {
public:
    explicit substRecordBuffer(SubstFuncList* owner)
        : SubstBuiltinCall(owner, "recordbuffer", "___RecordBuffer") {}

    const char* name() const override { return "SubstRecordBuffer"; }
};
