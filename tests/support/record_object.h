#pragma once
// Test support of the record tests: the implementing object of a record buffer, and a new empty
// record of a folder as its implementing object (a failed creation is a test failure).

#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/com/com_ptr.h"

namespace testsupport {

// The buffer's implementing object; null for a null buffer or one of another kind.
CComPtr<CRecordBuffer> RecordObject(IRecordBuffer* buffer);
// A new empty record of the folder, as its implementing object.
CComPtr<CRecordBuffer> NewRecord(CVantrelFolder* folder);

} // namespace testsupport
