// The record writes of a logged-in user on both personalities: each write needs its right and a
// refused one changes nothing; the entity type's defaults of a new record, through a folder on
// the table and through a view; the folder's record cache after each write; an insert that ends
// in an exception, and links to elements the user may not read.
#include "dataobjects/record_buffer.h"

#include "base/kernel_rights.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/ado/recordset.h"
#include "session/demo_session_on_database.h"
#include "session/log_event_filter.h"
#include "support/entity_type_rights.h"
#include "support/query_rows.h"
#include "support/record_object.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::EntityTypeRights;
using testsupport::RecordObject;

constexpr HRESULT kDenied = E_ACCESSDENIED;

// The table of the writes, a view of it without the owner, group, rights and origin fields, and
// a view over ELEMENT and XREF_ELEMENT whose records are related to other elements.
constexpr const char* kTable =
    "CREATE TABLE W_DOCS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME varchar(40), "
    "ENTITY_TYPE varchar(30), OWNER varchar(30), OWNER_GROUP varchar(30), WORLD_GROUP "
    "varchar(30), RIGHTS int, FILE_ORIG_AT varchar(30), STATE varchar(10) DEFAULT 'open')";
constexpr const char* kView = "CREATE VIEW V_WDOCS AS SELECT QELKEY, NAME, ENTITY_TYPE FROM W_DOCS";
constexpr const char* kLinkViews[] = {
    "CREATE VIEW V_DOC (QELKEY, ENTITY_TYPE, NAME, X_QELKEY, PARENT_QELKEY, CHILD_QELKEY, "
    "RELATIONSHIP_ID, POSITION) AS SELECT e.QELKEY, e.ENTITY_TYPE, e.NAME, x.QELKEY, "
    "x.PARENT_QELKEY, x.CHILD_QELKEY, x.RELATIONSHIP_ID, ISNULL(x.POSITION, '0') "
    "FROM ELEMENT e, XREF_ELEMENT x WHERE x.PARENT_QELKEY = e.QELKEY",
    "CREATE VIEW V_DOC AS SELECT e.QELKEY, e.ENTITY_TYPE, e.NAME, x.QELKEY X_QELKEY, "
    "x.PARENT_QELKEY, x.CHILD_QELKEY AS CHILD_QELKEY, x.RELATIONSHIP_ID, "
    "NVL(x.POSITION, '0') POSITION FROM ELEMENT e, XREF_ELEMENT x "
    "WHERE x.PARENT_QELKEY = e.QELKEY"};

class UserWrites : public logintest::DemoSessionOnDatabase,
                   public testing::WithParamInterface<bool> {
protected:
    UserWrites() : DemoSessionOnDatabase(GetParam()) {}
    void SetUp() override {
        LoginOnDatabase::SetUp();
        Run(kTable);
        Run(kView);
        LogInDemo();
    }

    // The session acts as a user of the groups (joined by points) with these types.
    void ActAs(const std::string& groups, const std::vector<EntityTypeRights>& types) {
        ASSERT_TRUE(testsupport::UseEntityTypeRights(*m_session, types, "WRITER", groups));
    }

    CVantrelFolder* Folder(const char* name) {
        CVantrelFolder* folder = m_session->GetFolderByName(name);
        EXPECT_NE(folder, nullptr) << name;
        return folder;
    }
    // Sets the fields as the server's own code does, whatever the user's rights.
    void Prepare(IRecordBuffer* record,
                 std::initializer_list<std::pair<const char16_t*, CComVariant>> values) {
        const KernelRights guard(m_session->GetKernelRightsCounter());
        for (const auto& [field, value] : values)
            EXPECT_EQ(record->SetValue(CComVariant(field), value), S_OK)
                << platform::com::WideToAnsi(field);
    }
    CComPtr<CRecordBuffer> NewRecord(const char* folder) {
        return testsupport::NewRecord(Folder(folder));
    }
    // The stored W_DOCS record of the key, read by the folder.
    CComPtr<CRecordBuffer> Stored(int key) {
        CComPtr<CRecordBuffer> wanted = NewRecord("W_DOCS");
        Prepare(wanted, {{u"QELKEY", CComVariant(LONG{key})}});
        CComPtr<IRecordBuffer> found;
        LONG count = 0;
        EXPECT_EQ(Folder("W_DOCS")->GetRecordByKey(wanted, &found, &count), S_OK);
        EXPECT_EQ(count, 1) << key;
        return RecordObject(found);
    }
    // The record id of the W_DOCS key.
    LONG IdOf(int key) {
        CComPtr<CRecordBuffer> record = NewRecord("W_DOCS");
        Prepare(record, {{u"QELKEY", CComVariant(LONG{key})}});
        LONG id = 0;
        EXPECT_EQ(record->get_RecID(&id), S_OK);
        return id;
    }
    // The record the folder hands out for the id (its cached one while it is cached), or null.
    IRecordBuffer* AtId(LONG id) {
        CComPtr<IRecordBuffer> record;
        if (FAILED(Folder("W_DOCS")->GetRecordAtRecId(id, &record)))
            return nullptr;
        return record.p; // the cache or the test's other holder keeps it
    }
    // The rows of the query, columns joined by ",", rows by ";"; NULL as "-".
    std::string Rows(const std::string& query) { return testsupport::QueryRows(Admin(), query); }
    static std::string Text(IRecordBuffer* record, const char16_t* field) {
        CComVariant value;
        if (FAILED(record->GetValue(CComVariant(field), &value)) ||
            FAILED(value.ChangeType(VT_BSTR)))
            return "-";
        return CComBSTR(value.bstrVal).ToAnsi();
    }
    static bool IsEmpty(IRecordBuffer* record, const char16_t* field) {
        const std::string text = Text(record, field);
        return text.empty() || text == "-";
    }
    // What a write may have changed: the table, the journal and the queued notifications.
    std::string Changes() {
        return Rows("SELECT QELKEY, NAME FROM W_DOCS ORDER BY QELKEY") + " | " +
               Rows("SELECT COUNT(*) FROM DML_LOG") + " | " +
               std::to_string(m_session->GetQueuedDBDataSync().size());
    }
};

INSTANTIATE_TEST_SUITE_P(Personalities, UserWrites, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Oracle" : "MSSql");
                         });

TEST_P(UserWrites, EachWriteNeedsItsRightAndARefusedWriteChangesNothing) {
    const std::vector<EntityTypeRights> types = {
        {"W.DOC", {}, {{"GR", "+R"}, {"GW", "+R+W"}, {"GD", "+R+D"}, {"GC", "+C"}}}};
    struct Case {
        const char* groups;
        HRESULT insert, update, remove;
    } const kCases[] = {
        {"GR", kDenied, kDenied, kDenied},
        {"GW", kDenied, 0, kDenied},
        {"GC", 0, kDenied, kDenied},
        {"GD", kDenied, kDenied, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.groups);
        Run("DELETE FROM W_DOCS");
        Run("INSERT INTO W_DOCS (QELKEY, NAME, ENTITY_TYPE) VALUES (1, 'one', 'W.DOC')");
        ActAs(c.groups, types);

        std::string before = Changes();
        CComPtr<CRecordBuffer> fresh = NewRecord("W_DOCS");
        Prepare(fresh, {{u"NAME", CComVariant(u"new")}, {u"ENTITY_TYPE", CComVariant(u"W.DOC")}});
        EXPECT_EQ(fresh->Insert(), c.insert);
        if (c.insert == kDenied) {
            EXPECT_EQ(Changes(), before);
            EXPECT_TRUE(fresh->IsNew());
            EXPECT_TRUE(IsEmpty(fresh, u"QELKEY"));
        }

        before = Changes();
        CComPtr<CRecordBuffer> stored = Stored(1);
        Prepare(stored, {{u"NAME", CComVariant(u"changed")}});
        EXPECT_EQ(stored->Update(), c.update);
        if (c.update == kDenied)
            EXPECT_EQ(Changes(), before);
        else
            EXPECT_EQ(Rows("SELECT NAME FROM W_DOCS WHERE QELKEY = 1"), "changed");

        before = Changes();
        EXPECT_EQ(Stored(1)->Delete(), c.remove);
        if (c.remove == kDenied)
            EXPECT_EQ(Changes(), before);
        else
            EXPECT_EQ(Rows("SELECT COUNT(*) FROM W_DOCS WHERE QELKEY = 1"), "0");
    }
}

TEST_P(UserWrites, InsertSetsTheEntityTypesDefaultsAsTheRecordsRightsAllow) {
    const std::vector<EntityTypeRights> types = {{"W.DEF",
                                                  {{"DefaultOwner", "BOSS"},
                                                   {"DefaultGroup", "ENG"},
                                                   {"DefaultWorldGroup", "ALL"},
                                                   {"OwnerRights", "+R+W"},
                                                   {"GroupRights", "+R"},
                                                   {"DefaultRights", "+R"}},
                                                  {{"GALL", "+R+W+D+C+O+G+A"}, {"GC", "+C"}}}};
    const std::string defaults = "BOSS,ENG,ALL,1049603,HERE";
    // Through the view the record cannot take the five fields: the base record does, under its
    // own rights, which let a user with C alone set only the origin.
    struct Case {
        const char* folder;
        const char* groups;
        const char* row;
    } const kCases[] = {
        {"W_DOCS", "GALL", defaults.c_str()},
        {"W_DOCS", "GC", defaults.c_str()},
        {"V_WDOCS", "GALL", defaults.c_str()},
        {"V_WDOCS", "GC", "-,-,-,-,HERE"},
    };
    m_session->GetEnvironment().setForce("LOCATION=HERE");
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.groups);
        Run("DELETE FROM W_DOCS");
        ActAs(c.groups, types);
        CComPtr<CRecordBuffer> record = NewRecord(c.folder);
        Prepare(record, {{u"NAME", CComVariant(u"n")}, {u"ENTITY_TYPE", CComVariant(u"W.DEF")}});
        const bool ownerShown = std::string(c.folder) == "W_DOCS";
        if (ownerShown)
            Prepare(record, {{u"OWNER", CComVariant(u"CLIENT")}});
        ASSERT_EQ(record->Insert(), 0);
        EXPECT_EQ(Rows("SELECT OWNER, OWNER_GROUP, WORLD_GROUP, RIGHTS, FILE_ORIG_AT FROM W_DOCS"),
                  c.row);
        // The record holds the row as stored: its new key, the column default.
        EXPECT_FALSE(record->IsNew());
        EXPECT_EQ(std::stod(Text(record, u"QELKEY")), std::stod(Rows("SELECT QELKEY FROM W_DOCS")));
        if (ownerShown) {
            EXPECT_EQ(Text(record, u"OWNER") + "," + Text(record, u"STATE"), "BOSS,open");
        }
    }
}

TEST_P(UserWrites, EachWriteDropsWhatItChangedFromTheRecordCache) {
    ActAs("GALL", {{"W.DOC", {}, {{"GALL", "+R+W+D+C"}}}});
    for (int key = 1; key <= 3; ++key)
        Run("INSERT INTO W_DOCS (QELKEY, NAME, ENTITY_TYPE) VALUES (" + std::to_string(key) +
            ", 'n" + std::to_string(key) + "', 'W.DOC')");
    const LONG one = IdOf(1), two = IdOf(2), three = IdOf(3);
    CComPtr<IRecordBuffer> first = AtId(one), second = AtId(two), third = AtId(three);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(AtId(one), first.p) << "a read by id is cached";

    // An update drops its own record only.
    CComPtr<CRecordBuffer> changed = RecordObject(first);
    Prepare(changed, {{u"NAME", CComVariant(u"changed")}});
    ASSERT_EQ(changed->Update(), 0);
    EXPECT_NE(AtId(one), first.p);
    EXPECT_EQ(AtId(two), second.p);
    EXPECT_EQ(AtId(three), third.p);

    // An update of the key: the record's old id names a key that is gone, and the whole cache
    // is dropped with it.
    CComPtr<CRecordBuffer> rekeyed = RecordObject(second);
    ASSERT_EQ(rekeyed->SetValue(CComVariant(u"QELKEY"), CComVariant(LONG{4})), S_OK);
    ASSERT_EQ(rekeyed->Update(), 0);
    EXPECT_EQ(Rows("SELECT QELKEY FROM W_DOCS WHERE NAME = 'n2'"), "4");
    EXPECT_EQ(AtId(two), nullptr) << "no record for the key that is gone";
    EXPECT_NE(AtId(three), third.p);

    // An insert drops every record.
    third = AtId(three);
    CComPtr<CRecordBuffer> fresh = NewRecord("W_DOCS");
    Prepare(fresh, {{u"NAME", CComVariant(u"new")}, {u"ENTITY_TYPE", CComVariant(u"W.DOC")}});
    ASSERT_EQ(fresh->Insert(), 0);
    EXPECT_NE(AtId(three), third.p);

    // A delete drops its own record only.
    third = AtId(three);
    CComPtr<CRecordBuffer> gone = Stored(1);
    ASSERT_EQ(gone->Delete(), 0);
    EXPECT_EQ(AtId(three), third.p);
}

TEST_P(UserWrites, EachWriteLogsItsEventWithItsStatementsUnlessALogRowIsBeingWritten) {
    ActAs("GALL", {{"W.DOC", {}, {{"GALL", "+R+W+D+C"}}}});
    const auto logged = [this] {
        std::string text;
        _RecordsetPtr rows = Admin()->Execute(
            logintest::B("SELECT LOG_SOURCE, LOG_DATA FROM VTL_LOG ORDER BY QELKEY"), nullptr,
            adCmdText);
        for (; !rows->GetEOF(); rows->MoveNext()) {
            CComVariant source = rows->GetFields()->GetItem(CComVariant(0L))->GetValue();
            CComVariant data = rows->GetFields()->GetItem(CComVariant(1L))->GetValue();
            if (FAILED(source.ChangeType(VT_BSTR)) || FAILED(data.ChangeType(VT_BSTR)))
                continue;
            const std::string statement = CComBSTR(data.bstrVal).ToAnsi();
            if (statement.find("W_DOCS") != std::string::npos)
                text += CComBSTR(source.bstrVal).ToAnsi() + " " +
                        statement.substr(0, statement.find(' ')) + ";";
        }
        return text;
    };
    CComPtr<CRecordBuffer> record = NewRecord("W_DOCS");
    Prepare(record, {{u"NAME", CComVariant(u"n")}, {u"ENTITY_TYPE", CComVariant(u"W.DOC")}});
    ASSERT_EQ(record->Insert(), 0);
    Prepare(record, {{u"NAME", CComVariant(u"m")}});
    ASSERT_EQ(record->Update(), 0);
    // A write of the values as they were read has nothing to write, and logs no event.
    const std::string updates = "SELECT COUNT(*) FROM VTL_LOG WHERE LOG_SOURCE = 'VTL_DB_UPDATE'";
    const std::string written = Rows(updates);
    ASSERT_EQ(record->Update(), 0);
    Prepare(record, {{u"NAME", CComVariant(u"m")}});
    ASSERT_EQ(record->Update(), 0);
    EXPECT_EQ(Rows(updates), written);
    EXPECT_EQ(Rows("SELECT NAME FROM W_DOCS"), "m");
    ASSERT_EQ(record->Delete(), 0);
    const std::string events = "VTL_DB_INSERT INSERT;VTL_DB_UPDATE UPDATE;VTL_DB_DELETE DELETE;";
    EXPECT_EQ(logged(), events);

    // While the session writes a log row, a write is that row's own and logs nothing.
    ASSERT_TRUE(m_session->GetLogEventFilter().TryEnterWrite());
    CComPtr<CRecordBuffer> quiet = NewRecord("W_DOCS");
    Prepare(quiet, {{u"NAME", CComVariant(u"q")}, {u"ENTITY_TYPE", CComVariant(u"W.DOC")}});
    EXPECT_EQ(quiet->Insert(), 0);
    m_session->GetLogEventFilter().LeaveWrite();
    EXPECT_EQ(Rows("SELECT NAME FROM W_DOCS"), "q");
    EXPECT_EQ(logged(), events);
}

TEST_P(UserWrites, AnInsertThatEndsInAnExceptionTakesItsKeyBackForAUserWithCAlone) {
    ActAs("GC", {{"W.DOC", {}, {{"GC", "+C"}}}});
    Folder("W_DOCS")->InvalidateCacheAtRecId(nullptr, -1);
    Run("INSERT INTO W_DOCS (QELKEY, NAME, ENTITY_TYPE) VALUES (1, 'one', 'W.DOC')");
    const CComPtr<IRecordBuffer> cached = AtId(IdOf(1));
    ASSERT_NE(cached, nullptr);
    // The key given beforehand is complete: the new key the statement wants to give it needs
    // W, and the refusal ends the insert.
    CComPtr<CRecordBuffer> record = NewRecord("W_DOCS");
    Prepare(record, {{u"QELKEY", CComVariant(LONG{77})},
                     {u"NAME", CComVariant(u"n")},
                     {u"ENTITY_TYPE", CComVariant(u"W.DOC")}});
    const std::string before = Changes();
    EXPECT_EQ(record->Insert(), -1);
    EXPECT_TRUE(IsEmpty(record, u"QELKEY"));
    EXPECT_TRUE(record->IsNew());
    EXPECT_EQ(Changes(), before);
    EXPECT_NE(AtId(IdOf(1)), cached.p) << "the folder's record cache is emptied";
}

TEST_P(UserWrites, ALinkToAnElementTheUserMayNotReadIsRefusedAsAMissingOne) {
    Run("UPDATE QELKEY SET QELKEY = 100");
    Run("INSERT INTO RELATIONSHIP_TYPE (RELATIONSHIP_ID, PARENT_ENTITY, CHILD_ENTITY, TABLENAME, "
        "PARENT_FIELD_NAME, CHILD_FIELD_NAME) VALUES ('DOC_PART', 'DOCUMENT', 'PART', "
        "'XREF_ELEMENT', 'PARENT_QELKEY', 'CHILD_QELKEY')");
    // Element 5 may be read by everybody; element 12 by the readers of its type.
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, RIGHTS) VALUES (5, 'PART', 'p5', "
        "1048576)");
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) VALUES (12, 'PART', 'p12')");
    Run(kLinkViews[GetParam() ? 1 : 0]);
    const std::vector<EntityTypeRights> types = {{"DOCUMENT", {}, {{"GC", "+C"}}},
                                                 {"PART", {}, {{"GC", "+C"}, {"GREAD", "+R"}}}};
    struct Case {
        const char* groups;
        const char* link;
        HRESULT result;
    } const kCases[] = {
        {"GC", "999", 804}, // no such element
        {"GC", "12", 804},  // an element the user may not read
        {"GC", "5", 0},
        {"GC.GREAD", "12", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.groups) + " " + c.link);
        ActAs(c.groups, types);
        const std::string before =
            Rows("SELECT COUNT(*) FROM ELEMENT") + " " + Rows("SELECT COUNT(*) FROM XREF_ELEMENT");
        CComPtr<CRecordBuffer> record = NewRecord("V_DOC");
        Prepare(record, {{u"ENTITY_TYPE", CComVariant(u"DOCUMENT")},
                         {u"NAME", CComVariant(u"doc")},
                         {u"..QEL_XREF_QELKEY", CComVariant(std::string_view(c.link))}});
        EXPECT_EQ(record->Insert(), c.result);
        if (c.result != 0) {
            // The element's insert gave the record a key before the link failed: the key is
            // taken back, although a user with C alone could not change it any more.
            EXPECT_TRUE(IsEmpty(record, u"QELKEY"));
            EXPECT_TRUE(record->IsNew());
            EXPECT_EQ(Rows("SELECT COUNT(*) FROM ELEMENT") + " " +
                          Rows("SELECT COUNT(*) FROM XREF_ELEMENT"),
                      before);
        } else {
            EXPECT_EQ(Rows("SELECT COUNT(*) FROM XREF_ELEMENT x, ELEMENT e WHERE "
                           "x.PARENT_QELKEY = e.QELKEY AND x.CHILD_QELKEY = " +
                           std::string(c.link) + " AND e.NAME = 'doc'"),
                      "1");
        }
    }
}

} // namespace
