#pragma once
// Test support of the selection reader tests: a session on a fresh database of either
// personality (the parameter: Oracle) with a table ITEMS of numbered rows (numeric key, a text,
// a numeric(10,2) and a date), selections on its folder, and a second connection of the test's
// own that may write beside a reading selection.

#include "database/session_on_database.h"
#include "dataobjects/read_rec_settings.h"
#include "dataobjects/vantrel_folder.h"
#include "dataobjects/vantrel_selection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace selreadertest {

class SelectionReaderTest : public dbtest::SessionOnDatabase,
                            public testing::WithParamInterface<bool> {
protected:
    SelectionReaderTest() : SessionOnDatabase(GetParam()) {}

    void SetUp() override {
        SessionOnDatabase::SetUp();
        DefaultEntryWithLogin();
        m_connection = OpenOther();
        Run(std::string("CREATE TABLE ITEMS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME "
                        "varchar(40), PRICE numeric(10,2), CREATED ") +
            (GetParam() ? "DATE" : "datetime") + ", N integer)");
    }

    void Run(const std::string& statement) { Run(m_connection, statement); }
    static void Run(_Connection* connection, const std::string& statement) {
        connection->Execute(CComBSTR(std::string_view(statement)), nullptr,
                            adCmdText | adExecuteNoRecords);
    }

    // Rows with the keys from..to - 1 and the names "name <key>", in one transaction.
    static void Fill(_Connection* connection, int from, int to) {
        connection->BeginTrans();
        for (int key = from; key < to; ++key)
            Run(connection, "INSERT INTO ITEMS (QELKEY, NAME) VALUES (" + std::to_string(key) +
                                ", 'name " + std::to_string(key) + "')");
        connection->CommitTrans();
    }
    void Fill(int count) { Fill(m_connection, 0, count); }

    // A date literal of the personality.
    std::string Date(const char* text) const {
        return GetParam() ? std::string("TO_DATE('") + text + "', 'YYYY-MM-DD HH24:MI:SS')"
                          : std::string("'") + text + "'";
    }

    CVantrelFolder* Folder(const char* name = "ITEMS") { return m_session->GetFolderByName(name); }

    // A new selection of the folder, sorted by the field when one is given.
    CComPtr<CVantrelSelection> Selection(const char* sortField = nullptr,
                                         const char* folderName = "ITEMS") {
        CComPtr<CVantrelSelection> selection;
        selection.Attach(CVantrelSelection::Create());
        CVantrelFolder* folder = Folder(folderName);
        EXPECT_NE(folder, nullptr);
        selection->SetFolder(folder);
        if (sortField != nullptr) {
            EXPECT_EQ(selection->SetSortFields(dbtest::B(sortField), dbtest::B("")), S_OK);
        }
        return selection;
    }

    static LONG Count(CVantrelSelection* selection) {
        LONG count = -1;
        EXPECT_EQ(selection->get_Count(&count), S_OK);
        return count;
    }

    // Adds the rows 1000 to 1004 on a connection of its own as soon as the selection has its
    // total, so that they arrive after its read began.
    std::future<void> AddRowsOnceTheReadBegan(CVantrelSelection* selection) {
        return std::async(std::launch::async, [this, selection] {
            _ConnectionPtr other = OpenOther();
            while (Count(selection) < 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Fill(other, 1000, 1005);
        });
    }

    _ConnectionPtr m_connection;
};

inline std::string PersonalityName(const testing::TestParamInfo<bool>& info) {
    return info.param ? "Oracle" : "MSSql";
}

} // namespace selreadertest
