#pragma once
// GetRecordsToWrite: the records a text record writer writes, as a selection with a new
// reference that the caller releases. Used on the session's calling thread.

#include "exchange/textrecords/write_options.h"
#include "platform/com/com_ptr.h"

struct IVantrelSelection;
struct VTL_DB_WD;

namespace textrecords {

// Default: the context's selection, or without one all records. All: a new selection of the
// folder without criteria, read. One: the context's record in a new selection of the folder, or
// else the focus of the context's client view; null without either.
CComPtr<IVantrelSelection> GetRecordsToWrite(VTL_DB_WD& context, RecordSource mode);

} // namespace textrecords
