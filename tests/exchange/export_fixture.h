#pragma once
// Test support of the XML export: the demo user logged in on a database of either personality
// with the demo configuration and two tables of its own, EXPORT_ROWS (texts, numbers, a date
// and the fields never exported) and EXPORT_MORE, the view V_EXPORT over both (fields under
// other names, one on OWNER, one without a column), the element type EXP.ROW of their records,
// records new or stored, and the files the export writes.

#include "session/demo_session_on_database.h"
#include "support/temp_dir.h"
#include "support/unrecorded_config.h"
#include "types/object_model.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace exporttest {

using Values = std::vector<std::pair<std::string, CComVariant>>;

class ExportOnDatabase : public logintest::DemoSessionOnDatabase {
protected:
    explicit ExportOnDatabase(bool oracle) : DemoSessionOnDatabase(oracle) {}
    void SetUp() override {
        MakeDatabase(true);
        const std::string date = m_oracle ? "DATE" : "datetime";
        Run("CREATE TABLE EXPORT_ROWS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, ENTITY_TYPE "
            "varchar(30), NAME varchar(40), NOTE varchar(2000), PRICE numeric(10,2), RATE "
            "numeric(12,4), N int, CREATED " +
            date + ", OWNER varchar(30), rowguid varchar(40), DESCRIPTION varchar(40))");
        Run("CREATE TABLE EXPORT_MORE (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, DESCRIPTION "
            "varchar(80), FILE_NAME varchar(60), N numeric(12,3))");
        Run("CREATE VIEW V_EXPORT AS SELECT r.QELKEY, r.ENTITY_TYPE, r.NAME AS TITLE, "
            "r.DESCRIPTION AS TEXT1, m.DESCRIPTION AS TEXT2, r.NOTE, r.OWNER AS KEEPER, 'x' AS "
            "CONST FROM EXPORT_ROWS r LEFT JOIN EXPORT_MORE m ON m.QELKEY = r.QELKEY");
        LogInDemo();
    }

    // Sets attributes of the element type EXP.ROW (made with its structure entry) and builds the
    // session's object model anew, so that they count.
    void TypeAttributes(const std::vector<std::pair<std::string, std::string>>& attributes) {
        ASSERT_TRUE(testsupport::Unrecorded(*m_session, [&](Configuration& configuration) {
            return testsupport::SetComponentAttributes(configuration, "/QEL:vuv",
                                                       "EntityTypes/EXP.ROW", attributes) &&
                   testsupport::SetComponentAttributes(configuration, "/QEL:vuv",
                                                       "EntityTypesStructure/Export",
                                                       {{"1", "EXP.ROW"}});
        }));
        delete m_session->GetObjectModel();
        new CObjectModel(m_session.p); // registers itself with the session, which owns it
    }
    // A new record of the folder holding the values (not stored).
    CComPtr<IRecordBuffer> NewRecord(const char* folderName, const Values& values) {
        CComPtr<IVantrelFolder> folder;
        EXPECT_EQ(m_session->GetFolder(logintest::B(folderName), &folder), S_OK) << folderName;
        CComPtr<IRecordBuffer> record;
        if (folder == nullptr || FAILED(folder->CreateBuffer(&record)))
            return nullptr;
        for (const auto& [field, value] : values)
            EXPECT_EQ(record->SetValue(CComVariant(std::string_view(field)), value), S_OK) << field;
        return record;
    }
    // Stores the rows "(key, 'EXP.ROW', name)" of EXPORT_ROWS.
    void StoreRows(const std::vector<std::pair<int, std::string>>& rows) {
        for (const auto& [key, name] : rows)
            Run("INSERT INTO EXPORT_ROWS (QELKEY, ENTITY_TYPE, NAME) VALUES (" +
                std::to_string(key) + ", 'EXP.ROW', '" + name + "')");
    }
    // The record id of the stored row of the key in the folder; 0 when there is none.
    LONG RecordId(const char* folderName, int key) {
        CComPtr<IVantrelFolder> folder;
        m_session->GetFolder(logintest::B(folderName), &folder);
        CComPtr<IRecordBuffer> wanted;
        CComPtr<IRecordBuffer> found;
        LONG count = 0;
        LONG id = 0;
        if (folder != nullptr && SUCCEEDED(folder->CreateBuffer(&wanted)) &&
            SUCCEEDED(wanted->SetValue(CComVariant(u"QELKEY"), CComVariant(key))) &&
            SUCCEEDED(folder->GetRecordByKey(wanted, &found, &count)) && found != nullptr)
            found->get_RecID(&id);
        return id;
    }
};

// The document's text with its creation time (vtl_date) replaced by "(now)".
inline std::string WithoutDate(std::string text) {
    const std::string attribute = "vtl_date=\"";
    const std::size_t at = text.find(attribute);
    if (at != std::string::npos)
        text.replace(at + attribute.size(), 19, "(now)");
    return text;
}

} // namespace exporttest
