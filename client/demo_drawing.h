#pragma once
// The demonstration's record of the demo folder ELEMENT: a drawing (entity type DEMO.DRAWING,
// derived from DEMO.ITEM) written into the element table of a demo database with the demo
// configuration, and read back as a record of the folder. Throws what the database throws.

#include "dataobjects/record_buffer.h"
#include "platform/com/com_ptr.h"

class CVANTRELUser;
class CVantrelFolder;

// The drawing as a record of the folder; null when it cannot be written or read.
CComPtr<CRecordBuffer> DemoDrawingRecord(CVANTRELUser& session, CVantrelFolder* folder);
