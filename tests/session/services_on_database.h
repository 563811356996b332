#pragma once
// Test support of the session's database and rights services: the demo user logged in on a
// database of either personality (the parameter: Oracle when true) that holds the table S_DOCS
// with the rights columns, the folder S_DOCS, its stored records and working-data contexts on
// them, and the rows as another client of the database sees them.

#include "base/kernel_rights.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "script/vtl_db_wd.h"
#include "session/demo_session_on_database.h"
#include "support/entity_type_rights.h"
#include "support/query_rows.h"
#include "support/record_object.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace servicestest {

class ServicesOnDatabase : public logintest::DemoSessionOnDatabase,
                           public testing::WithParamInterface<bool> {
protected:
    ServicesOnDatabase() : DemoSessionOnDatabase(GetParam()) {}
    // The database without the demo configuration.
    void SetUp() override {
        LoginOnDatabase::SetUp();
        Run("CREATE TABLE S_DOCS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME varchar(40), "
            "ENTITY_TYPE varchar(30), OWNER varchar(30), OWNER_GROUP varchar(30), "
            "WORLD_GROUP varchar(30), RIGHTS int)");
        LogInDemo();
    }

    // The session acts as the user WRITER of the groups (joined by points) with these types.
    void ActAs(const std::string& groups, const std::vector<testsupport::EntityTypeRights>& types) {
        ASSERT_TRUE(testsupport::UseEntityTypeRights(*m_session, types, "WRITER", groups));
    }
    CVantrelFolder* Folder() {
        CVantrelFolder* folder = m_session->GetFolderByName("S_DOCS");
        EXPECT_NE(folder, nullptr);
        return folder;
    }
    // The stored S_DOCS record of the key, read by the folder (null when there is none).
    CComPtr<IRecordBuffer> Stored(int key) {
        return testsupport::StoredRecord(*m_session, Folder(), key);
    }
    // A new working-data context of the session on the record (null: on the folder alone).
    std::unique_ptr<VTL_DB_WD> Context(IRecordBuffer* record) {
        return testsupport::NewContext(m_session.p, record, Folder());
    }
    // The rows of the query as another client sees them: columns joined by ",", rows by ";",
    // NULL as "-".
    std::string Rows(const std::string& query) { return testsupport::QueryRows(Admin(), query); }
    static std::string Text(IRecordBuffer* record, const char16_t* field) {
        CComVariant value;
        if (record == nullptr || FAILED(record->GetValue(CComVariant(field), &value)) ||
            FAILED(value.ChangeType(VT_BSTR)))
            return "-";
        return CComBSTR(value.bstrVal).ToAnsi();
    }
    // The client's NotifyAction calls as "action,name,record id", joined by ";".
    std::string Notified() {
        std::string text;
        for (const auto& call : m_client->CallsOf("NotifyAction"))
            text +=
                (text.empty() ? "" : ";") + call.args[0] + "," + call.args[1] + "," + call.args[2];
        return text;
    }
};

inline std::string PersonalityName(const testing::TestParamInfo<bool>& info) {
    return info.param ? "Oracle" : "MSSql";
}

} // namespace servicestest
