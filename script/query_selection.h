#pragma once
// The selection of a condition function's query text (chkref, hashidden): "db=FOLDER criterion"
// on the named folder of the context's session, or the whole text as the criterion on the
// context's folder. The selection is made with its criterion set, not yet run.

#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_ptr.h"

struct VTL_DB_WD;

namespace script {

// Skips leading blanks and one leading quote (single or double); a text beginning with "db="
// (any case) names the folder by its first blank-separated item. The folder's new selection with
// its criteria cleared and the criterion added with And; null when there is no such folder (or
// no session to open it) or a step fails.
CComPtr<IVantrelSelection> query_selection(VTL_DB_WD& context, const char* query);

} // namespace script
