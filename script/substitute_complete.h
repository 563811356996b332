#pragma once
// Repeated substitution: a text run again and again through the Substitute method of a record,
// a folder or a session until no marker ('@', '$' or '#') is left in it. Each runs on the
// caller's thread; *out receives a new BSTR that the caller frees.

#include "platform/com/bstr.h"
#include "platform/com/hresult.h"

struct IRecordBuffer;
struct IVantrelFolder;
struct IVantrelUser;

// 0 when no marker is left (*out is the input itself when it held none); 1 when a pass changed
// nothing, or when the text keeps growing: after 64 passes, or once it holds 16M characters, the
// repetition stops with error log 4713 and *out the text reached so far; the HRESULT of a failing
// pass, with *out what that pass left. E_POINTER for a null object or out.
HRESULT SubstituteCompleteRec(IRecordBuffer* record, BSTR input, BSTR* out);
HRESULT SubstituteCompleteFolder(IVantrelFolder* folder, BSTR input, BSTR* out);
HRESULT SubstituteCompleteUser(IVantrelUser* user, BSTR input, BSTR* out);

// The bound of every repeated substitution: true, with error log 4713 naming the passes and the
// text's start, when no further pass may run over the text (64 passes made, or 16M characters).
bool SubstitutionRunaway(BSTR text, int passes);
