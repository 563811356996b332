#pragma once
// GetRecordsToWrite: the records a text record writer writes, as a selection with a new
// reference that the caller releases, or a read that failed. Used on the session's calling
// thread.

#include "exchange/textrecords/write_options.h"
#include "interfaces/read_result.h"
#include "platform/com/com_ptr.h"

struct IVantrelSelection;
struct VTL_DB_WD;

namespace textrecords {

// Default: the context's selection, or without one all records. All: a new selection of the
// folder without criteria, read. One: the context's record in a new selection of the folder, or
// else the focus of the context's client view; a null selection (nothing to write) without
// either. Failed when the folder's selection cannot be made or read, or the context's record
// cannot be named: the writer then writes nothing rather than some of the records.
ReadResult<CComPtr<IVantrelSelection>> GetRecordsToWrite(VTL_DB_WD& context, RecordSource mode);

} // namespace textrecords
