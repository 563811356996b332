#pragma once
// Test support of the substitution functions of records: the demo user logged in on a fresh
// database of either personality with the demo configuration (the element types DEMO.ITEM and,
// below it, DEMO.DRAWING), the table DOCS of documents (IDENT, REVISION, TITLE, PRICE, DBNAME,
// FILE_NAME, ENTITY_TYPE; the documents "A1" Pump and "B2" Valve), contexts on records found by a
// criterion, the session's normal list, and configuration changes in the session's own profile.

#include "dataobjects/selection_test_support.h"
#include "interfaces/record_buffer_interface.h"
#include "script/subst_func_list.h"
#include "script/vtl_db_wd.h"
#include "support/unrecorded_config.h"
#include "types/object_model.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace substtest {

using Attributes = std::vector<std::pair<std::string, std::string>>;

class RecordSubstitution : public selectiontest::SelectionOnDatabase {
protected:
    void SetUp() override {
        MakeDatabase(true);
        LogIn(m_options);
        Run("CREATE TABLE DOCS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, IDENT varchar(10), "
            "REVISION varchar(4), TITLE varchar(40), PRICE numeric(10,2), DBNAME varchar(20), "
            "FILE_NAME varchar(12), ENTITY_TYPE varchar(40))");
        Run("INSERT INTO DOCS (QELKEY, IDENT, REVISION, TITLE, PRICE, DBNAME, FILE_NAME, "
            "ENTITY_TYPE) VALUES (1, 'A1', 'B', 'Pump', 12.5, 'from the field', 'pump', "
            "'DEMO.DRAWING')");
        Run("INSERT INTO DOCS (QELKEY, IDENT, REVISION, TITLE, ENTITY_TYPE) VALUES (2, 'B2', "
            "'1', 'Valve', 'DEMO.ITEM')");
        m_model = m_session->GetObjectModel();
        ASSERT_NE(m_model, nullptr);
    }

    // Through the session's normal list.
    std::optional<std::string> Normal(const char* text, void* context = nullptr) {
        return m_session->GetSubstFuncListNormal().Substitute(context, text);
    }
    // Takes FILE_NAME out of the elements that the folder of all documents shows, so that file
    // names come from the record's own folder.
    void WithoutFileNamesOfAllDocuments() { Run("ALTER TABLE ELEMENT DROP COLUMN FILE_NAME"); }
    // The first record of the folder that meets the criterion.
    CComPtr<IRecordBuffer> Record(const char* folder, const std::string& criterion) {
        CComPtr<IRecordBuffer> record;
        CComPtr<IVantrelSelection> selection = NewSelection(folder, nullptr);
        if (selection == nullptr)
            return record;
        EXPECT_EQ(selection->And(CComBSTR(std::string_view(criterion))), S_OK) << criterion;
        EXPECT_EQ(selection->DoUpdate(), S_OK) << criterion;
        EXPECT_EQ(selection->GetRecordAt(0, &record), S_OK) << criterion;
        return record;
    }
    // The context on that record, a context of the session.
    void OnRecord(VTL_DB_WD& context, const char* folder, const std::string& criterion) {
        context.setCU(m_session.p);
        context.setIRecordBuffer(Record(folder, criterion));
        ASSERT_NE(context.getIRecordBuffer(), nullptr) << criterion;
    }
    // Sets the attributes of the component at the path below "QEL:vuv" in the session's own
    // profile, each missing part made.
    void Configure(const std::string& path, const Attributes& attributes) {
        ASSERT_TRUE(testsupport::Unrecorded(*m_session, [&](Configuration& configuration) {
            return testsupport::SetComponentAttributes(configuration, "/QEL:vuv", path, attributes);
        })) << path;
    }

    // The start options of the login.
    std::string m_options;
    CObjectModel* m_model = nullptr;
};

} // namespace substtest
