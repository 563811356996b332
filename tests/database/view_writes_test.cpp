#include "database/db_obj_def_view.h"

#include "base/kernel_rights.h"
#include "database/dml_stmt_list.h"
#include "database/relationship_choice.h"
#include "database/view_test_support.h"
#include "support/record_double.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using dbtest::LinesWithCode;
using viewtest::ViewOnDatabase;

// The relation key symbol and the relationship-id symbol of a view record.
constexpr const char16_t* kKeySymbol = u"..QEL_XREF_QELKEY";
constexpr const char16_t* kIdSymbol = u"..QEL_XREF_RELAID";

// A view over ELEMENT and XREF_ELEMENT in each dialect: the element is the parent of the relation
// row, whose position defaults to 0.
constexpr const char* kMsSqlPartView =
    "CREATE VIEW V_PART (QELKEY, ENTITY_TYPE, NAME, X_QELKEY, PARENT_QELKEY, CHILD_QELKEY, "
    "RELATIONSHIP_ID, POSITION)\n"
    "AS /* documents with their parts */\n"
    "SELECT e.QELKEY, e.ENTITY_TYPE, e.NAME, x.QELKEY, x.PARENT_QELKEY, x.CHILD_QELKEY,\n"
    "  x.RELATIONSHIP_ID, ISNULL(x.POSITION, '0') -- where the part stands\n"
    "FROM ELEMENT e, XREF_ELEMENT x WHERE x.PARENT_QELKEY = e.QELKEY";
constexpr const char* kOraclePartView =
    "CREATE VIEW V_PART AS\n"
    "-- documents with their parts\n"
    "SELECT e.QELKEY, e.ENTITY_TYPE, e.NAME, x.QELKEY X_QELKEY, x.PARENT_QELKEY,\n"
    "  x.CHILD_QELKEY AS CHILD_QELKEY, x.RELATIONSHIP_ID, NVL(x.POSITION, '0') POSITION\n"
    "FROM ELEMENT e, /* the relation rows */ XREF_ELEMENT x WHERE x.PARENT_QELKEY = e.QELKEY";

class ViewWrites : public ViewOnDatabase {
protected:
    ViewWrites(bool oracle, const char* partView) : ViewOnDatabase(oracle), m_partView(partView) {}

    void SetUp() override {
        ViewOnDatabase::SetUp();
        Run("UPDATE QELKEY SET QELKEY = 100");
        Run("INSERT INTO RELATIONSHIP_TYPE (RELATIONSHIP_ID, PARENT_ENTITY, CHILD_ENTITY, "
            "TABLENAME, PARENT_FIELD_NAME, CHILD_FIELD_NAME) VALUES ('DOC_PART', 'DOCUMENT', "
            "'PART', 'XREF_ELEMENT', 'PARENT_QELKEY', 'CHILD_QELKEY')");
        Run("INSERT INTO RELATIONSHIP_TYPE (RELATIONSHIP_ID, PARENT_ENTITY, CHILD_ENTITY, "
            "TABLENAME, PARENT_FIELD_NAME, CHILD_FIELD_NAME) VALUES ('DOC_REF', 'DOCUMENT', "
            "'PART', 'XREF_ELEMENT', 'PARENT_QELKEY', 'CHILD_QELKEY')");
        Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) VALUES (5, 'PART', 'Part 5')");
        Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) VALUES (12, 'PART', 'Part 12')");
        Run(m_partView);
    }

    CComPtr<IRecordBuffer> NewRecord(const char* view) {
        CComPtr<IRecordBuffer> record;
        CVantrelFolder* folder = Folder(view);
        EXPECT_NE(folder, nullptr) << view;
        if (folder) {
            EXPECT_EQ(folder->CreateBuffer(&record), S_OK);
        }
        return record;
    }

    // Sets a field or symbol as the server's own code does.
    void Set(IRecordBuffer* record, const char16_t* item, const CComVariant& value) {
        const KernelRights guard(m_session->GetKernelRightsCounter());
        EXPECT_EQ(record->SetValue(CComVariant(item), value), S_OK);
    }

    static std::string Text(IRecordBuffer* record, const char16_t* item) {
        CComVariant value;
        record->GetValue(CComVariant(item), &value);
        if (value.vt == VT_EMPTY || value.vt == VT_NULL || FAILED(value.ChangeType(VT_BSTR)))
            return "";
        return CComBSTR(value.bstrVal).ToAnsi();
    }

    // A new document record of V_PART, related to the element with the key text when given.
    CComPtr<IRecordBuffer> Document(const char* relationKey, const char* type = "DOCUMENT") {
        CComPtr<IRecordBuffer> record = NewRecord("V_PART");
        Set(record, u"ENTITY_TYPE", CComVariant(std::string_view(type)));
        Set(record, u"NAME", CComVariant(u"Doc"));
        if (relationKey)
            Set(record, kKeySymbol, CComVariant(std::string_view(relationKey)));
        return record;
    }

    // "kind table" of each statement, in order.
    static std::string Items(const CDMLStmtList& list) {
        std::string text;
        for (int i = 0; i < list.GetCount(); ++i)
            text += (i ? "|" : "") + std::to_string(list.GetItem(i).GetKind()) + " " +
                    platform::com::WideToAnsi(list.GetItem(i).GetTable());
        return text;
    }

    // The write's result, or the int it throws.
    static long Outcome(const std::function<HRESULT()>& write) {
        try {
            return write();
        } catch (int thrown) {
            return thrown;
        }
    }

    HRESULT Execute(const CDMLStmtList& list) {
        CVantrelConnection connection(m_session.p, 0);
        EXPECT_TRUE(connection.Reconnect());
        return connection.ExecuteStmtList(list);
    }

    // The rows of the query, values joined by ",", rows by "|"; numbers without trailing zeros.
    std::string Rows(const std::string& query) {
        _RecordsetPtr records = m_connection->Execute(CComBSTR(query), nullptr, adCmdText);
        std::string text;
        for (; !records->GetEOF(); records->MoveNext()) {
            text += text.empty() ? "" : "|";
            for (LONG i = 0; i < records->GetFields()->GetCount(); ++i) {
                CComVariant value = records->GetFields()->GetItem(CComVariant(i))->GetValue();
                CComVariant number;
                std::ostringstream cell;
                if (value.vt == VT_NULL)
                    cell << "NULL";
                else if (value.vt == VT_BSTR)
                    cell << CComBSTR(value.bstrVal).ToAnsi();
                else if (SUCCEEDED(number.ChangeType(VT_R8, &value)))
                    cell << number.dblVal;
                text += (i ? "," : "") + cell.str();
            }
        }
        records->Close();
        return text;
    }

    const char* m_partView;
    // The session has no login and so no rights of its own: the definitions run as the server's
    // own work, with every right. Linked elements the user may not read are the record-write
    // tests' (tests/dataobjects/record_write_rights_test.cpp).
    const KernelRights m_kernelRights{m_session->GetKernelRightsCounter()};
};

class ViewWritesTest : public ViewWrites {
protected:
    ViewWritesTest() : ViewWrites(false, kMsSqlPartView) {}
};

TEST_F(ViewWritesTest, AnInsertWritesTheElementAndItsRelationRowAndCopiesTheKeysBack) {
    CComPtr<IRecordBuffer> record = Document("12,00000");
    CDBObjDefView* view = View("V_PART");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Tables(*view), "ELEMENT e|XREF_ELEMENT x");
    CDMLStmtList list(CDMLStmtItem::kInsert);
    EXPECT_EQ(view->Insert(record, list), S_OK);
    EXPECT_EQ(Items(list), "2 ELEMENT|2 XREF_ELEMENT");
    EXPECT_EQ(Execute(list), S_OK);
    EXPECT_EQ(Rows("SELECT QELKEY, ENTITY_TYPE, NAME FROM ELEMENT WHERE QELKEY > 100"),
              "101,DOCUMENT,Doc");
    EXPECT_EQ(Rows("SELECT QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, POSITION "
                   "FROM XREF_ELEMENT"),
              "101,101,12,DOC_PART,0");
    // The view record shows what was written.
    EXPECT_EQ(std::stod(Text(record, u"QELKEY")), 101);
    EXPECT_EQ(std::stod(Text(record, u"PARENT_QELKEY")), 101);
    EXPECT_EQ(Text(record, u"CHILD_QELKEY"), "12.00000");
    EXPECT_EQ(Text(record, u"RELATIONSHIP_ID"), "DOC_PART");
    EXPECT_EQ(Text(record, u"POSITION"), "0");

    // Without the symbol only the element is written.
    CComPtr<IRecordBuffer> alone = Document(nullptr);
    CDMLStmtList elementOnly(CDMLStmtItem::kInsert);
    EXPECT_EQ(view->Insert(alone, elementOnly), S_OK);
    EXPECT_EQ(Items(elementOnly), "2 ELEMENT");
}

TEST_F(ViewWritesTest, TheRelationshipIdSymbolChoosesAmongTheFittingRelationships) {
    struct Case {
        const char* id;
        const char* chosen;
    } cases[] = {{nullptr, "DOC_PART"}, {"doc_ref", "DOC_REF"}, {"DOC_PART", "DOC_PART"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id ? c.id : "(none)");
        CComPtr<IRecordBuffer> record = Document("5");
        if (c.id)
            Set(record, kIdSymbol, CComVariant(std::string_view(c.id)));
        CDMLStmtList list(CDMLStmtItem::kInsert);
        EXPECT_EQ(View("V_PART")->Insert(record, list), S_OK);
        EXPECT_EQ(Text(record, u"RELATIONSHIP_ID"), c.chosen);
    }
}

TEST_F(ViewWritesTest, ARelationRowThatCannotBeFilledThrowsItsErrorNumber) {
    Run("CREATE VIEW V_NOKEY (DOC_KEY, ENTITY_TYPE, X_QELKEY) AS SELECT e.QELKEY, e.ENTITY_TYPE, "
        "x.QELKEY FROM ELEMENT e, XREF_ELEMENT x");
    struct Case {
        const char* view;
        const char* type;
        const char* key;
        const char* id;
        long error;
    } cases[] = {
        {"V_PART", "DOCUMENT", "", nullptr, 50200},
        {"V_PART", "DOCUMENT", "0", nullptr, 50201},
        {"V_PART", "DOCUMENT", "-5", nullptr, 50201},
        {"V_PART", "DOCUMENT", "abc", nullptr, 50201},
        {"V_PART", "DOCUMENT", "999", nullptr, 50204},
        {"V_NOKEY", "DOCUMENT", "5", nullptr, 50205},
        {"V_PART", "FOLDER", "5", nullptr, 50206},
        {"V_PART", "DOCUMENT", "5", "NOPE", 50208},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + c.type + " '" + c.key + "'");
        for (const int kind : {CDMLStmtItem::kInsert, CDMLStmtItem::kUpdate}) {
            CComPtr<IRecordBuffer> record = NewRecord(c.view);
            Set(record, u"ENTITY_TYPE", CComVariant(std::string_view(c.type)));
            Set(record, kKeySymbol, CComVariant(std::string_view(c.key)));
            if (c.id)
                Set(record, kIdSymbol, CComVariant(std::string_view(c.id)));
            CDMLStmtList list(kind);
            CDBObjDefView* view = View(c.view);
            EXPECT_EQ(Outcome([&] {
                          return kind == CDMLStmtItem::kInsert ? view->Insert(record, list)
                                                               : view->Update(record, list);
                      }),
                      c.error)
                << "kind " << kind;
        }
    }
}

TEST_F(ViewWritesTest, AFailingLookupOfTheRelatedElementThrows50203) {
    Run("CREATE TABLE DOCUMENT (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, ENTITY_TYPE "
        "varchar(30), NAME varchar(40))");
    Run("CREATE VIEW V_DOCREL (QELKEY, ENTITY_TYPE, X_QELKEY) AS SELECT d.QELKEY, d.ENTITY_TYPE, "
        "x.QELKEY FROM DOCUMENT d, XREF_ELEMENT x");
    CComPtr<IRecordBuffer> record = NewRecord("V_DOCREL");
    Set(record, u"ENTITY_TYPE", CComVariant(u"DOCUMENT"));
    Set(record, kKeySymbol, CComVariant(u"5"));
    Run("DROP VIEW V_PART");
    Run("DROP TABLE ELEMENT");
    CDMLStmtList list(CDMLStmtItem::kInsert);
    EXPECT_EQ(Outcome([&] { return View("V_DOCREL")->Insert(record, list); }), 50203);
    EXPECT_NE(testsupport::ReadFile("dw_error.err")
                  .find("XREF: SELECT ENTITY_TYPE FROM ELEMENT WHERE QELKEY = 5.00000"),
              std::string::npos);
    EXPECT_GE(LinesWithCode("dw_error.err", 2222), 1);
}

// A record whose entity type cannot be read; everything else goes to the real record.
class NoEntityType : public testsupport::RecordDouble {
public:
    explicit NoEntityType(IRecordBuffer* real) : m_real(real) {}
    HRESULT QueryInterface(const IID& iid, void** out) override {
        return m_real->QueryInterface(iid, out);
    }
    HRESULT get_EntityType(BSTR*) override { return E_FAIL; }
    HRESULT GetValue(VARIANT item, VARIANT* value) override {
        return m_real->GetValue(item, value);
    }
    HRESULT SetValue(VARIANT item, VARIANT value) override { return m_real->SetValue(item, value); }
    HRESULT get_Folder(IVantrelFolder** folder) override { return m_real->get_Folder(folder); }
    HRESULT get_FieldCount(LONG* count) override { return m_real->get_FieldCount(count); }
    HRESULT get_KeyWhere(BSTR* where) override { return m_real->get_KeyWhere(where); }

private:
    IRecordBuffer* m_real;
};

TEST_F(ViewWritesTest, AnUnreadableEntityTypeThrows50202AndAMissingDefinition50207) {
    CComPtr<IRecordBuffer> record = Document("5");
    NoEntityType noType(record);
    CDMLStmtList list(CDMLStmtItem::kInsert);
    EXPECT_EQ(Outcome([&] { return View("V_PART")->Insert(&noType, list); }), 50202);

    // The link table counts a fitting relationship but hands out none.
    const database::FindRelationship none = [](int) -> const RelationshipTypeEntry* {
        return nullptr;
    };
    const std::u16string id = u"DOC_PART";
    struct Case {
        int count;
        const std::u16string* id;
        long error;
    } cases[] = {{1, nullptr, 50207}, {0, nullptr, 50206}, {1, &id, 50208}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(Outcome([&] {
                      database::ChooseRelationship(c.count, none, c.id);
                      return S_OK;
                  }),
                  c.error);
    }
}

TEST_F(ViewWritesTest, AnUpdateReplacesTheRelationRowAndADeleteRunsInReverseOrder) {
    CComPtr<IRecordBuffer> record = Document("5");
    CDBObjDefView* view = View("V_PART");
    CDMLStmtList insert(CDMLStmtItem::kInsert);
    ASSERT_EQ(view->Insert(record, insert), S_OK);
    ASSERT_EQ(Execute(insert), S_OK);

    // The stored record as read back: its values are its original values.
    CComPtr<IRecordBuffer> stored = NewRecord("V_PART");
    void* implementation = nullptr;
    ASSERT_EQ(stored->QueryInterface(IID_NULL, &implementation), S_OK);
    auto* object = static_cast<CRecordBuffer*>(implementation);
    for (const char16_t* field : {u"QELKEY", u"ENTITY_TYPE", u"NAME", u"X_QELKEY", u"PARENT_QELKEY",
                                  u"CHILD_QELKEY", u"RELATIONSHIP_ID", u"POSITION"}) {
        CComVariant value;
        record->GetValue(CComVariant(field), &value);
        Set(stored, field, value);
        object->put_OriginalValue(CComVariant(field), value);
        object->put_ModifiedFlag(CComVariant(field), 0);
    }
    Set(stored, u"NAME", CComVariant(u"Renamed"));
    Set(stored, kKeySymbol, CComVariant(u"12"));
    CDMLStmtList update(CDMLStmtItem::kUpdate);
    EXPECT_EQ(view->Update(stored, update), S_OK);
    EXPECT_EQ(Items(update), "3 ELEMENT|1 XREF_ELEMENT|2 XREF_ELEMENT");
    EXPECT_EQ(Execute(update), S_OK);
    EXPECT_EQ(Rows("SELECT NAME FROM ELEMENT WHERE QELKEY = 101"), "Renamed");
    EXPECT_EQ(Rows("SELECT PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, POSITION "
                   "FROM XREF_ELEMENT"),
              "101,12,DOC_PART,0");

    // The relation row goes before the element it refers to.
    CComPtr<IRecordBuffer> gone = NewRecord("V_PART");
    Set(gone, u"QELKEY", CComVariant(101.0));
    const std::string relationKey = Rows("SELECT QELKEY FROM XREF_ELEMENT");
    Set(gone, u"X_QELKEY", CComVariant(std::stod(relationKey)));
    CDMLStmtList remove(CDMLStmtItem::kDelete);
    EXPECT_EQ(view->Delete(gone, remove), S_OK);
    EXPECT_EQ(Items(remove), "1 XREF_ELEMENT|1 ELEMENT");
    EXPECT_EQ(Execute(remove), S_OK);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM XREF_ELEMENT"), "0");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ELEMENT WHERE QELKEY = 101"), "0");
}

TEST_F(ViewWritesTest, GroupTablesAreNotInsertedAndUnreadViewsWriteNothing) {
    Run("CREATE VIEW V_GROUPED (QELKEY, ENTITY_TYPE, NAME, GROUPID) AS SELECT e.QELKEY, "
        "e.ENTITY_TYPE, e.NAME, g.GROUPID FROM ELEMENT e, USER_GROUP g");
    CComPtr<IRecordBuffer> record = NewRecord("V_GROUPED");
    Set(record, u"ENTITY_TYPE", CComVariant(u"DOCUMENT"));
    CDMLStmtList list(CDMLStmtItem::kInsert);
    EXPECT_EQ(View("V_GROUPED")->Insert(record, list), S_OK);
    EXPECT_EQ(Items(list), "2 ELEMENT");

    // A definition whose text was not understood refuses every write.
    CComPtr<CVantrelFolder> folder;
    folder.Attach(CVantrelFolder::CreateFolder(u"V_PART", m_session.p));
    CDBObjDefView unread(CComBSTR(u"NO_SUCH_VIEW"), folder);
    CDMLStmtList nothing(CDMLStmtItem::kInsert);
    EXPECT_EQ(unread.Insert(record, nothing), E_FAIL);
    EXPECT_EQ(unread.Update(record, nothing), E_FAIL);
    EXPECT_EQ(unread.Delete(record, nothing), E_FAIL);
    EXPECT_EQ(nothing.GetCount(), 0);
    EXPECT_NE(testsupport::ReadFile("errlog.err")
                  .find("CDBObjDefView::Insert: the View-Definition of Object NO_SUCH_VIEW was "
                        "not understood"),
              std::string::npos);
}

TEST_F(ViewWritesTest, TheRecordBufferMapsTheViewsErrorNumbersAndWritesNothing) {
    struct Case {
        const char* type;
        const char* key;
        const char* id;
        HRESULT result;
    } cases[] = {
        {"DOCUMENT", "", nullptr, 800},    {"DOCUMENT", "0", nullptr, 801},
        {"DOCUMENT", "999", nullptr, 804}, {"FOLDER", "5", nullptr, 806},
        {"DOCUMENT", "5", "NOPE", 808},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " '" + c.key + "'");
        CComPtr<IRecordBuffer> record = Document(c.key, c.type);
        if (c.id)
            Set(record, kIdSymbol, CComVariant(std::string_view(c.id)));
        const KernelRights guard(m_session->GetKernelRightsCounter());
        EXPECT_EQ(record->Insert(), c.result);
    }
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ELEMENT"), "2");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM XREF_ELEMENT"), "0");
    {
        // An update maps them too, and reports the session's error information.
        CComPtr<IRecordBuffer> record = Document("-5");
        const KernelRights guard(m_session->GetKernelRightsCounter());
        EXPECT_EQ(record->Update(), 801);
    }

    CComPtr<IRecordBuffer> record = Document("5");
    const KernelRights guard(m_session->GetKernelRightsCounter());
    EXPECT_EQ(record->Insert(), S_OK);
    // Each refused insert used up a key; the one that succeeded relates its own element.
    EXPECT_EQ(Rows("SELECT e.NAME, x.CHILD_QELKEY FROM XREF_ELEMENT x, ELEMENT e "
                   "WHERE x.PARENT_QELKEY = e.QELKEY AND x.QELKEY = e.QELKEY"),
              "Doc,5");
}

class OracleViewWritesTest : public ViewWrites {
protected:
    OracleViewWritesTest() : ViewWrites(true, kOraclePartView) {}
};

TEST_F(OracleViewWritesTest, TheServedTextIsParsedAndARecordIsWrittenThroughItsBaseTables) {
    CDBObjDefView* view = View("V_PART");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Tables(*view), "ELEMENT e|XREF_ELEMENT x");
    EXPECT_EQ(ViewField(*view, 1, "QELKEY"), "X_QELKEY");
    EXPECT_EQ(ViewField(*view, 1, "POSITION"), "POSITION");
    EXPECT_EQ(ViewField(*view, 0, "NAME"), "NAME");
    CComBSTR keys;
    EXPECT_EQ(view->GetDBKeyFieldNames(keys), S_OK);
    EXPECT_EQ(keys.ToAnsi(), "QELKEY,X_QELKEY");

    CComPtr<IRecordBuffer> missing = Document("999");
    CComPtr<IRecordBuffer> record = Document("12,00000");
    const KernelRights guard(m_session->GetKernelRightsCounter());
    EXPECT_EQ(missing->Insert(), 804);
    EXPECT_EQ(record->Insert(), S_OK);
    EXPECT_EQ(Rows("SELECT e.NAME, x.CHILD_QELKEY, x.RELATIONSHIP_ID, x.POSITION "
                   "FROM XREF_ELEMENT x, ELEMENT e WHERE x.PARENT_QELKEY = e.QELKEY"),
              "Doc,12,DOC_PART,0");

    // The relation row goes before the element it refers to.
    CDMLStmtList remove(CDMLStmtItem::kDelete);
    EXPECT_EQ(view->Delete(record, remove), S_OK);
    EXPECT_EQ(Items(remove), "1 XREF_ELEMENT|1 ELEMENT");
    EXPECT_EQ(Execute(remove), S_OK);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM XREF_ELEMENT"), "0");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ELEMENT"), "2");
}

} // namespace
