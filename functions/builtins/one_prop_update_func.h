#pragma once
// "___OnePropUpdate" (argument and text passed on): runs the installation's function
// "OnePropUpdate" through the session's dispatch on a copy of the context, for the record's
// container file "#(DTY:CONTAINER0)", with the record's rights and the file's read-only attribute
// opened up for the call (log code 3705 for what happens to the file):
// - rights: a user without R and W on the record gets R, W and D in the owner, group and default
//   fields of the record's RIGHTS word for the call, held in memory by the context's record
//   object alone (as the word read from the record, a text by its decimal number, null as 0) and
//   never written: the record's stored rights, and every other user's and session's rights on it,
//   stay as they are during the call and after it, whatever fails. A call that finds R and W
//   there already changes nothing.
// - the read-only attribute of the file is cleared for the call and set again afterwards; a file
//   whose attribute cannot change is logged and the call goes on.
// Both are dropped or restored on every way out of the call. Without an installed "OnePropUpdate"
// the call answers 99. Results: the call's; -1 without a tagged context, a record (3701) or a
// FILE_TYPE field (3701); -3 no container file name (3703), or a record locked by another user
// without the write right (3703); -4 the container file cannot be found (3704); -5 the rights still
// lack R or W after the opening (3705, nothing is called).

#include "functions/framework/public_func_vtl.h"

class COnePropUpdate_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
