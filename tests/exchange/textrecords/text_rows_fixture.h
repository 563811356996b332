#pragma once
// Test support of the text record functions: the demo user logged in on a database of either
// personality with the table TEXT_ROWS (a text, a number with decimals, a date, the date DATELA,
// a long note and a rowguid), reached as the folder TEXT_ROWS, its rows stored, a context on
// the folder, and the functions called through the session's built-in table.
#include "base/heap_text.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_variant.h"
#include "script/vtl_db_wd.h"
#include "session/demo_session_on_database.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace textrecordstest {

class TextRowsOnDatabase : public logintest::DemoSessionOnDatabase {
protected:
    explicit TextRowsOnDatabase(bool oracle) : DemoSessionOnDatabase(oracle) {}
    void SetUp() override {
        MakeDatabase(true);
        const std::string date = m_oracle ? "DATE" : "datetime";
        Run("CREATE TABLE TEXT_ROWS (QELKEY numeric(18,0) NOT NULL PRIMARY KEY, NAME "
            "varchar(12), PRICE numeric(8,2), MADE " +
            date + ", DATELA " + date + ", NOTE varchar(40), rowguid varchar(36))");
        ASSERT_NO_FATAL_FAILURE(LogInDemo());
        ASSERT_EQ(m_session->GetFolder(logintest::B("TEXT_ROWS"), &m_folder), S_OK);
        m_context.setCU(m_session.p);
        m_context.setIFolder(m_folder);
    }
    void TearDown() override {
        m_context.init();
        m_folder.Release();
        DemoSessionOnDatabase::TearDown();
    }

    static std::string Quoted(const std::string& text) {
        std::string quoted = "'";
        for (const char c : text)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        return quoted + "'";
    }
    // Stores a row: key, name, price, made (YYYY-MM-DD or empty), note.
    void Store(int key, const std::string& name, const std::string& price, const std::string& made,
               const std::string& note) {
        const std::string date = made.empty() ? "NULL"
                                 : m_oracle   ? "TO_DATE('" + made + "', 'YYYY-MM-DD')"
                                              : "'" + made + "'";
        Run("INSERT INTO TEXT_ROWS (QELKEY, NAME, PRICE, MADE, NOTE, rowguid) VALUES (" +
            std::to_string(key) + ", " + Quoted(name) + ", " + (price.empty() ? "NULL" : price) +
            ", " + date + ", " + Quoted(note) + ", 'guid-" + std::to_string(key) + "')");
    }
    // Empties the table behind the session's back and drops the folder's cached records.
    void Empty() {
        Run("DELETE FROM TEXT_ROWS");
        m_folder->InvalidateCacheAtRecId(nullptr, -1);
    }
    int Call(const char* name, const std::string& argument, VTL_DB_WD* context = nullptr) {
        return m_session->CallInternalFunction(context != nullptr ? context : &m_context, name,
                                               argument.c_str(), nullptr);
    }
    // The stored record of the key, or null.
    CComPtr<IRecordBuffer> Record(int key) {
        CComPtr<IRecordBuffer> wanted;
        CComPtr<IRecordBuffer> found;
        LONG count = 0;
        if (FAILED(m_folder->CreateBuffer(&wanted)) ||
            FAILED(wanted->SetValue(CComVariant(u"QELKEY"), CComVariant(key))) ||
            FAILED(m_folder->GetRecordByKey(wanted, &found, &count)))
            return nullptr;
        return found;
    }
    // The rows as "QELKEY|NAME|PRICE|MADE|NOTE" lines, in key order, as the folder reads them
    // (the keys left out when asked), trailing blanks stripped, line feeds and carriage returns
    // inside values shown as \n and \r.
    std::string Rows(bool withKeys = true) {
        return withKeys ? RowsOf({"QELKEY", "NAME", "PRICE", "MADE", "NOTE"})
                        : RowsOf({"NAME", "PRICE", "MADE", "NOTE"});
    }
    // The same of another folder when one is given.
    std::string RowsOf(const std::vector<const char*>& fields, IVantrelFolder* of = nullptr) {
        IVantrelFolder* folder = of != nullptr ? of : m_folder.p;
        folder->InvalidateCacheAtRecId(nullptr, -1);
        CComPtr<IVantrelSelection> all;
        EXPECT_EQ(folder->CreateSelection(&all), S_OK);
        all->ClearCriteria();
        all->SetSortFields(logintest::B("QELKEY"), logintest::B("ASC"));
        EXPECT_EQ(all->DoUpdate(), S_OK);
        LONG count = 0;
        EXPECT_EQ(all->get_Count(&count), S_OK);
        std::string rows;
        for (LONG at = 0; at < count; ++at) {
            CComPtr<IRecordBuffer> record;
            if (FAILED(all->GetRecordAt(at, &record)) || record == nullptr)
                continue;
            VTL_DB_WD row;
            row.setCU(m_session.p);
            row.setIRecordBuffer(record);
            std::string line;
            bool first = true;
            for (const char* field : fields) {
                char* value = row.getFieldValueAt(row.getFieldNo(field));
                std::string text = value != nullptr ? value : "(null)";
                str_free(&value);
                while (!text.empty() && text.back() == ' ')
                    text.pop_back();
                std::string shown;
                for (const char c : text)
                    shown += c == '\n'   ? std::string("\\n")
                             : c == '\r' ? std::string("\\r")
                                         : std::string(1, c);
                text = shown;
                line += (first ? "" : "|") + text;
                first = false;
            }
            rows += line + "\n";
        }
        return rows;
    }

    CComPtr<IVantrelFolder> m_folder;
    VTL_DB_WD m_context;
};

} // namespace textrecordstest
