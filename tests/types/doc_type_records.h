#pragma once
// Test support of the document-type tests: documents of the demo table DEMO_DOCUMENT written as
// the database's server login and read back by the session's folder, and working-data contexts
// of the session on them.

#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"

#include <memory>
#include <string>

namespace doctypetest {

// The stored document of the key as the session's folder DEMO_DOCUMENT reads it; null when there
// is none.
CComPtr<IRecordBuffer> StoredDocument(CVANTRELUser& session, int key);
// A new context of the session on that document (on no record when there is none).
std::unique_ptr<VTL_DB_WD> DocumentContext(CVANTRELUser& session, int key);

} // namespace doctypetest
