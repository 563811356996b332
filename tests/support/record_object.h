#pragma once
// Test support of the record tests: the implementing object of a record buffer, a new empty
// record of a folder as its implementing object (a failed creation is a test failure), a stored
// record read by its key, and a working-data context on a record or a folder.

#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/com/com_ptr.h"
#include "script/vtl_db_wd.h"

#include <memory>

namespace testsupport {

// The buffer's implementing object; null for a null buffer or one of another kind.
CComPtr<CRecordBuffer> RecordObject(IRecordBuffer* buffer);
// A new empty record of the folder, as its implementing object.
CComPtr<CRecordBuffer> NewRecord(CVantrelFolder* folder);
// The folder's stored record of the key (QELKEY, set under the session's kernel rights); null when
// the folder finds none or more than one.
CComPtr<IRecordBuffer> StoredRecord(ISession& session, CVantrelFolder* folder, int key);
// A new working-data context of the session on the record, or on the folder alone when the record
// is null.
std::unique_ptr<VTL_DB_WD> NewContext(ISession* session, IRecordBuffer* record,
                                      CVantrelFolder* folder);

} // namespace testsupport
