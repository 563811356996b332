#pragma once
// Test support of the built-in functions that work on the database: the demo user logged in on
// a database of either personality (the parameter: Oracle when true), the demo table
// DEMO_DOCUMENT with a few documents, its folder, stored records and working-data contexts on
// them, the rows as another client sees them, and the built-in functions called by name.

#include "base/kernel_rights.h"
#include "dataobjects/vantrel_folder.h"
#include "script/vtl_db_wd.h"
#include "session/demo_session_on_database.h"
#include "support/entity_type_rights.h"
#include "support/query_rows.h"
#include "support/record_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace builtinstest {

class BuiltinsOnDatabase : public logintest::DemoSessionOnDatabase,
                           public testing::WithParamInterface<bool> {
protected:
    BuiltinsOnDatabase() : DemoSessionOnDatabase(GetParam()) {}
    // The database without the demo configuration.
    void SetUp() override {
        LoginOnDatabase::SetUp();
        for (const char* row :
             {"(1, 'Pump', 12.5, 'D.DOC')", "(2, 'Valve', 3, 'D.DOC')", "(3, 'Pump', 20, 'D.DOC')",
              "(4, 'Gear', 7.25, 'D.DOC')", "(5, NULL, 9, 'D.DOC')"})
            Run(std::string(
                    "INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, PRICE, ENTITY_TYPE) VALUES ") +
                row);
        LogInDemo();
    }

    // The session acts as a user of the groups (joined by points): "GW" may read and write the
    // documents' type, "GR" only read them.
    void ActAs(const std::string& groups) {
        const std::vector<testsupport::EntityTypeRights> types = {
            {"D.DOC", {}, {{"GW", "+R+W+D+C"}, {"GR", "+R"}}}};
        ASSERT_TRUE(testsupport::UseEntityTypeRights(*m_session, types, "WRITER", groups));
    }
    CVantrelFolder* Folder() {
        CVantrelFolder* folder = m_session->GetFolderByName("DEMO_DOCUMENT");
        EXPECT_NE(folder, nullptr);
        return folder;
    }
    // The stored document of the key, read by the folder (null when there is none).
    CComPtr<IRecordBuffer> Stored(int key) {
        return testsupport::StoredRecord(*m_session, Folder(), key);
    }
    // A new working-data context of the session on the record (null: on the folder alone).
    std::unique_ptr<VTL_DB_WD> Context(IRecordBuffer* record) {
        return testsupport::NewContext(m_session.p, record, Folder());
    }
    int Call(VTL_DB_WD* context, const char* name, const char* argument,
             const char* text = nullptr) {
        return m_session->CallInternalFunction(context, name, argument, text);
    }
    // The rows of the query as another client sees them: columns joined by ",", rows by ";",
    // NULL as "-".
    std::string Rows(const std::string& query) { return testsupport::QueryRows(Admin(), query); }
};

inline std::string PersonalityName(const testing::TestParamInfo<bool>& info) {
    return info.param ? "Oracle" : "MSSql";
}

} // namespace builtinstest
