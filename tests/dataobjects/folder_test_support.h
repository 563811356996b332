#pragma once
// Test support of the folder, record-buffer and object-definition tests: a session on a fresh
// database with its default connection and the database login, a few tables and a view of the
// test's own, folders made on them, and access to the implementing objects.

#include "database/session_on_database.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/ado/connection.h"
#include "platform/com/com_ptr.h"
#include "support/record_object.h"

#include <gtest/gtest.h>

#include <string>

namespace foldertest {

class FolderOnDatabase : public dbtest::SessionOnDatabase {
protected:
    void SetUp() override {
        SessionOnDatabase::SetUp();
        DefaultEntryWithLogin();
        m_connection = OpenOther();
        Run("CREATE TABLE DOCS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME varchar(40), "
            "PRICE decimal(10,2), CREATED datetime, ENTITY_TYPE varchar(30), N int, "
            "DESCR nvarchar(200))");
        Run("CREATE TABLE PARTS (PARTNO varchar(20) NOT NULL, REV numeric(5,0) NOT NULL, "
            "TITLE varchar(80), PRIMARY KEY (PARTNO, REV))");
        // The element links with a key of two columns, in place of the installed table.
        Run("DROP TABLE XREF_ELEMENT");
        Run("CREATE TABLE XREF_ELEMENT (QELKEY numeric(18,5) NOT NULL, POSITION numeric(5,0) "
            "NOT NULL, PRIMARY KEY (QELKEY, POSITION))");
        Run("CREATE VIEW V_DOCS AS SELECT QELKEY, NAME FROM DOCS");
    }

    void Run(const std::string& statement) {
        m_connection->Execute(CComBSTR(statement), nullptr, adCmdText | adExecuteNoRecords);
    }

    // A folder of the session; the test holds its reference.
    CComPtr<CVantrelFolder> Folder(const char16_t* name) {
        CComPtr<CVantrelFolder> folder;
        folder.Attach(CVantrelFolder::CreateFolder(name, m_session.p));
        return folder;
    }

    // A new empty record of the folder, as its implementing object.
    static CComPtr<CRecordBuffer> NewRecord(CVantrelFolder* folder) {
        return testsupport::NewRecord(folder);
    }

    static CComPtr<CRecordBuffer> Object(IRecordBuffer* buffer) {
        return testsupport::RecordObject(buffer);
    }

    // Writes the value into the record's field as the server's own code does (no rights check).
    static void Put(CRecordBuffer* record, const char16_t* field, const CComVariant& value) {
        IWydField* target = record->FindFieldByItem(CComVariant(field));
        ASSERT_NE(target, nullptr);
        target->put_value(value);
    }

    static std::string KeyWhere(IRecordBuffer* record) {
        CComBSTR where;
        EXPECT_EQ(record->get_KeyWhere(&where), S_OK);
        return where.ToAnsi();
    }

    _ConnectionPtr m_connection;
};

} // namespace foldertest
