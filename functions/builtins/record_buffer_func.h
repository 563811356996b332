#pragma once
// "___RecordBuffer" (argument "Action Name [further words]"): the actions of the session's named
// record buffers (NamedRecordBuffer) for scripts: create, destroy, call a function with the
// record, set fields, load, merge, clear, insert, update, edit, duplicate, generate keys, write
// into the current XML export document, export and import document files. The names
// "__CURRENT__" and "__GUIViewParent__" of a working-data context stand for the context's record
// and for the focused record of its view's parent, held under a generated name for the one call.
// Its ExecuteStr serves "#(recordbuffer NAME text)". Errors go to the error log (3650 to 3661).
// Used on the session's calling thread.

#include "functions/framework/public_func_vtl.h"

class CRecordBuffer_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;

    // Words are read one at a time (white space outside quotes and parentheses ends one, quotes
    // are removed); a word of more than one character is substituted first. The action's result,
    // -1 when none ran; 200 when "__GUIViewParent__" has no focused record of a parent view.
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
    // In a working-data context, for "(recordbuffer NAME text)": the text substituted by the
    // named record ("__CURRENT__": the context's record; the name substituted in the context
    // first) as a new heap text; nothing (null, the call consumed) for a name without a record
    // (logged, 3661) or a substitution that fails; null, nothing consumed, for any other text.
    char* ExecuteStr(VTL_DB_WD* context, const char* text, int* consumed) override;
};
