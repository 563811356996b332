#pragma once
// Test support of the import: a script context on one staged row, read through the session's
// folder of the staging table as the import functions' record mode sees it.

#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace importtest {

// Sets the context's session and its record to the row of the key in the staging table; a fatal
// failure when the row cannot be read.
inline void OnStagedRow(CVANTRELUser& session, const std::string& table, int key,
                        VTL_DB_WD& context) {
    CComPtr<IVantrelFolder> folder;
    ASSERT_EQ(session.GetFolder(CComBSTR(std::string_view(table)), &folder), S_OK);
    CComPtr<IVantrelSelection> selection;
    ASSERT_EQ(folder->CreateSelection(&selection), S_OK);
    selection->And(CComBSTR(std::string_view("QELKEY=" + std::to_string(key))));
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    CComPtr<IRecordBuffer> record;
    ASSERT_EQ(selection->GetRecordAt(0, &record), S_OK);
    context.setCU(&session);
    context.setIRecordBuffer(record);
}

} // namespace importtest
