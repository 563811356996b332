// A record's whole-record operations for a logged-in user on each server personality: the
// stored row read again, the defaults of a new record, another record's values merged in, and
// an unsaved copy that the writes treat as a new record.
#include "dataobjects/record_buffer.h"

#include "dataobjects/vantrel_folder.h"
#include "platform/com/code_page.h"
#include "session/demo_session_on_database.h"
#include "support/entity_type_rights.h"
#include "support/log_lines.h"
#include "support/record_object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::NewRecord;
using testsupport::RecordObject;

using platform::com::WideToAnsi;

// One value of the test parameter. The name labels the tests and failure messages; oracle goes to
// the base fixture's constructor and picks the server personality.
struct Personality {
    const char* name;
    bool oracle;
};

// GoogleTest finds this overload by argument-dependent lookup. Without it a failing test would
// print the parameter as raw bytes.
void PrintTo(const Personality& personality, std::ostream* out) {
    *out << personality.name;
}

const Personality kPersonalities[] = {{"MsSql", false}, {"Oracle", true}};

// Empty and null get marks of their own before the conversion, so an expectation can tell both
// from a text of length zero, which comes back as "". A value that cannot become a string gives
// "<no text>" and does not stop the test.
std::string TextOf(const VARIANT& value) {
    if (value.vt == VT_EMPTY)
        return "<empty>";
    if (value.vt == VT_NULL)
        return "<null>";
    CComVariant text;
    return SUCCEEDED(text.ChangeType(VT_BSTR, &value)) ? platform::com::BstrToAnsi(text.bstrVal)
                                                       : "<no text>";
}

// The text must not be null, since a string_view cannot be built from a null pointer.
CComVariant Text(const char* text) {
    return CComVariant(std::string_view(text));
}

// The columns the rights and the defaults of new records work on.
constexpr const char* kRightsColumns =
    "OWNER varchar(30), OWNER_GROUP varchar(30), WORLD_GROUP varchar(30), RIGHTS int, "
    "ENTITY_TYPE varchar(30), FILE_ORIG_AT varchar(30), FILE_ORIG_TO varchar(30)";

class RecordLoadTest : public logintest::DemoSessionOnDatabase,
                       public testing::WithParamInterface<Personality> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() is already
    // valid here.
    RecordLoadTest() : DemoSessionOnDatabase(GetParam().oracle) {}
    // RECS and its row 5 exist before the login and before the folder on them is made. The INSERT
    // names three columns, so the owner, rights and origin columns of row 5 are null, which the
    // "<null>" expectations rely on. A fatal failure in the login ends the setup before Folder()
    // uses the session.
    void SetUp() override {
        LoginOnDatabase::SetUp();
        Run(std::string("CREATE TABLE RECS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME "
                        "varchar(40), PRICE decimal(10,2), ") +
            kRightsColumns + ")");
        Run("INSERT INTO RECS (QELKEY, NAME, PRICE) VALUES (5, 'stored', 12.5)");
        ASSERT_NO_FATAL_FAILURE(LogInDemo());
        m_recs = Folder(u"RECS");
    }
    // The folder was created on the session, so its reference is dropped before the base class
    // takes the session down.
    void TearDown() override {
        m_recs.Release();
        DemoSessionOnDatabase::TearDown();
    }

    // Attach takes over the reference CreateFolder returns without adding another. A folder that
    // is missing or not ready is a non-fatal failure, so the caller still gets the pointer,
    // possibly null.
    CComPtr<CVantrelFolder> Folder(const char16_t* name) {
        CComPtr<CVantrelFolder> folder;
        folder.Attach(CVantrelFolder::CreateFolder(name, m_session.p));
        EXPECT_TRUE(folder != nullptr && folder->IsReady()) << WideToAnsi(name);
        return folder;
    }
    // The stored row of the key, read as the folder reads a row.
    CComPtr<CRecordBuffer> ReadRecord(CVantrelFolder* folder, const std::string& key) {
        CRecordBuffer* made = nullptr;
        EXPECT_EQ(CRecordBuffer::CreateInstance(&made), S_OK);
        // This constructor takes a reference of its own, unlike the Attach in Folder().
        CComPtr<CRecordBuffer> record(made);
        // The key is pasted into the SQL unquoted, so it has to be a numeric literal such as "5".
        _RecordsetPtr rows = m_session->GetDefaultConnection()->GetADOConnection()->Execute(
            logintest::B("SELECT * FROM " + WideToAnsi(folder->GetNameRef().m_str) +
                         " WHERE QELKEY=" + key),
            nullptr, adCmdText);
        EXPECT_FALSE(rows->GetEOF());
        EXPECT_TRUE(record->SetFolderAndInit(folder, rows, true));
        // Marks the filled buffer as a stored record. Tests that use it expect IsNew() to be
        // false, and Load to find its row again by key.
        record->SetStored();
        return record;
    }
    // Writes the field as the server's own code does, without a rights check.
    static void Put(CRecordBuffer* record, const char16_t* field, const CComVariant& value) {
        // Unlike SetValue, this path leaves the field's modified flag alone; the merge test relies
        // on that for its source. The ASSERT returns from Put only, so after a missing field the
        // calling test runs on.
        IWydField* target = record->FindFieldByItem(CComVariant(field));
        ASSERT_NE(target, nullptr) << WideToAnsi(field);
        target->put_value(value);
    }
    // GetValue gives the value now held. Its near namesake get_Value, used in Original(), gives
    // the value from before the change, so swapping the two compiles but reverses what a test
    // checks.
    static std::string Current(CRecordBuffer* record, const char16_t* field) {
        CComVariant value;
        EXPECT_EQ(record->GetValue(CComVariant(field), &value), S_OK) << WideToAnsi(field);
        return TextOf(value);
    }
    static std::string Original(CRecordBuffer* record, const char16_t* field) {
        CComVariant value;
        EXPECT_EQ(record->get_Value(CComVariant(field), &value), S_OK) << WideToAnsi(field);
        return TextOf(value);
    }
    // The flag is a COM boolean: -1 for modified, 0 for unmodified. It starts at 1, which is
    // neither, so a call that leaves it unwritten cannot pass for an answer.
    static short Modified(CRecordBuffer* record, const char16_t* field) {
        short flag = 1;
        EXPECT_EQ(record->get_ModifiedFlag(CComVariant(field), &flag), S_OK) << WideToAnsi(field);
        return flag;
    }
    // Reads the first column of the first row over the administrator's connection, so the answer
    // comes from the table and not from a record's buffered values. A value that does not convert
    // to a string, such as a null, gives "(null)".
    std::string Single(const std::string& query) {
        _RecordsetPtr rows = Admin()->Execute(logintest::B(query), nullptr, adCmdText);
        if (rows->GetEOF())
            return "(no row)";
        CComVariant value = rows->GetFields()->GetItem(CComVariant(0L))->GetValue();
        return SUCCEEDED(value.ChangeType(VT_BSTR)) ? CComBSTR(value.bstrVal).ToAnsi() : "(null)";
    }
    CComPtr<CVantrelFolder> m_recs;
};

INSTANTIATE_TEST_SUITE_P(Personalities, RecordLoadTest, testing::ValuesIn(kPersonalities),
                         [](const testing::TestParamInfo<Personality>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST_P(RecordLoadTest, ReadingAgainTakesTheRowAndLeavesEveryFieldUnmodified) {
    CComPtr<CRecordBuffer> record = ReadRecord(m_recs, "5");
    // PRICE now holds 30 with 12.5 as its original value, while NAME is untouched. The update
    // below then changes both columns behind the record's back, so the load meets one modified and
    // one unmodified field: the pending 30 gives way to 20.00, but 12.5 stays the original.
    ASSERT_EQ(record->SetValue(CComVariant(u"PRICE"), Text("30")), S_OK);
    Run("UPDATE RECS SET NAME = 'changed', PRICE = 20 WHERE QELKEY = 5");
    ASSERT_EQ(record->Load(nullptr), S_OK);
    struct Case {
        const char16_t* field;
        const char* current;
        const char* original;
    } cases[] = {
        // Unmodified before: the value held before the load becomes the original value.
        {u"NAME", "changed", "stored"},
        // Modified before: the original value stays the one read first.
        {u"PRICE", "20.00", "12.5"},
        {u"OWNER", "<null>", "<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToAnsi(c.field));
        EXPECT_EQ(Current(record, c.field), c.current);
        EXPECT_EQ(Original(record, c.field), c.original);
    }
    LONG count = 0;
    ASSERT_EQ(record->get_FieldCount(&count), S_OK);
    // Walks the fields by index, so columns the table above does not name are checked too.
    for (LONG i = 0; i < count; ++i) {
        short flag = 1;
        EXPECT_EQ(record->get_ModifiedFlag(CComVariant(i), &flag), S_OK);
        EXPECT_EQ(flag, 0) << "field " << i;
    }
    EXPECT_FALSE(record->IsNew());

    // A new record with a complete key reads the row too and stays new.
    CComPtr<CRecordBuffer> keyed = NewRecord(m_recs);
    // The key alone is enough for Load to find the row; the record was never read from it.
    Put(keyed, u"QELKEY", CComVariant(5.0));
    ASSERT_EQ(keyed->Load(nullptr), S_OK);
    EXPECT_EQ(Current(keyed, u"NAME"), "changed");
    EXPECT_TRUE(keyed->IsNew());
}

TEST_P(RecordLoadTest, ReadingAgainWithoutARowFailsAndChangesNothing) {
    struct Case {
        const char* name;
        bool stored;     // the record was read from the row of key 5
        const char* sql; // run after the record was read
    } cases[] = {
        {"a new record, its key null", false, nullptr},
        {"the row deleted meanwhile", true, "DELETE FROM RECS WHERE QELKEY = 5"},
        // A database error is reported and fails the load (last: the table is gone).
        {"the table dropped", true, "DROP TABLE RECS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting first lets the INSERT succeed whether the row is still there, as after SetUp,
        // or was removed by the case before. Otherwise the primary key would refuse a second 5.
        Run("DELETE FROM RECS WHERE QELKEY = 5"); // the row as at the start
        Run("INSERT INTO RECS (QELKEY, NAME, PRICE) VALUES (5, 'stored', 12.5)");
        CComPtr<CRecordBuffer> record = c.stored ? ReadRecord(m_recs, "5") : NewRecord(m_recs);
        ASSERT_EQ(record->SetValue(CComVariant(u"NAME"), Text("mine")), S_OK);
        if (c.sql != nullptr)
            Run(c.sql);
        EXPECT_EQ(record->Load(nullptr), E_FAIL);
        EXPECT_EQ(Current(record, u"NAME"), "mine");
        // The failed load must keep the pending edit whole: the value, its modified flag and the
        // original value.
        EXPECT_EQ(Modified(record, u"NAME"), -1);
        EXPECT_EQ(Original(record, u"NAME"), c.stored ? "stored" : "<empty>");
        EXPECT_EQ(record->IsNew(), !c.stored);
    }
    // All three loads fail with E_FAIL, but just the dropped table is a database error. A null key
    // and a vanished row add no line with this code.
    EXPECT_EQ(testsupport::LinesWithCode("dw_error.err", 2401), 1) << "one database error";
}

TEST_P(RecordLoadTest, AnotherRecordPointerChangesNothing) {
    CComPtr<CRecordBuffer> record = ReadRecord(m_recs, "5");
    CComPtr<CRecordBuffer> other = ReadRecord(m_recs, "5");
    ASSERT_EQ(record->SetValue(CComVariant(u"NAME"), Text("mine")), S_OK);
    // The argument selects what Load does: null reads the row again, the all-ones pointer of the
    // next test applies defaults, and another record's pointer does nothing yet still answers
    // S_OK. The other record holds "stored", so a takeover would show in NAME.
    EXPECT_EQ(record->Load(other), S_OK);
    EXPECT_EQ(Current(record, u"NAME"), "mine");
    EXPECT_EQ(Modified(record, u"NAME"), -1);
}

TEST_P(RecordLoadTest, NewRecordDefaultsComeFromTheEntityTypeAndTheLocation) {
    ASSERT_TRUE(testsupport::UseEntityTypeRights(*m_session,
                                                 {{"TEST.DOC",
                                                   {{"DefaultOwner", "$(USERID)"},
                                                    {"DefaultGroup", "Designers"},
                                                    {"DefaultWorldGroup", "   "},
                                                    {"OwnerRights", "+R+W"},
                                                    {"GroupRights", "+R"}},
                                                   {}}},
                                                 "DEMO", "Designers"));
    Run(std::string("CREATE TABLE BARE (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, ") +
        "OWNER varchar(30), ENTITY_TYPE varchar(30))");
    CComPtr<CVantrelFolder> bare = Folder(u"BARE");
    // A marker with all bits set, not the address of an object. It must never be dereferenced or
    // put in a smart pointer, which would call AddRef on it.
    IRecordBuffer* const defaults = reinterpret_cast<IRecordBuffer*>(~std::uintptr_t{0});
    struct Case {
        const char* location; // null: LOCATION unset
        const char* fileOrigAt;
    } cases[] = {{"SITE1", "SITE1"}, {nullptr, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location ? c.location : "LOCATION unset");
        // Both cases share one session, so the second has to overwrite SITE1 with an empty value;
        // skipping the call would leave the old location in place.
        m_session->GetEnvironment().put(c.location ? (std::string("LOCATION=") + c.location).c_str()
                                                   : "LOCATION=");
        ASSERT_EQ(m_session->GetEnvString("LOCATION"), c.location ? c.location : "");
        CComPtr<CRecordBuffer> record = NewRecord(m_recs);
        // The type must be set before the load, because the defaults are looked up by it.
        Put(record, u"ENTITY_TYPE", Text("TEST.DOC"));
        ASSERT_EQ(record->Load(defaults), S_OK);
        EXPECT_EQ(Current(record, u"OWNER"), "DEMO");
        EXPECT_EQ(Current(record, u"OWNER_GROUP"), "Designers");
        EXPECT_EQ(Current(record, u"WORLD_GROUP"), "<empty>") << "a blank default sets nothing";
        // The owner's rights sit in the low bits and the group's ten bits higher: +R+W is 3, the
        // group's +R is 1 << 10 = 1024, together 1027.
        EXPECT_EQ(Current(record, u"RIGHTS"), std::to_string(0x3 | 0x1 << 10));
        CComVariant origAt;
        ASSERT_EQ(record->GetValue(CComVariant(u"FILE_ORIG_AT"), &origAt), S_OK);
        // An unset LOCATION still writes a string of length zero; the field does not stay empty
        // like WORLD_GROUP.
        EXPECT_EQ(origAt.vt, VT_BSTR);
        EXPECT_EQ(TextOf(origAt), c.fileOrigAt);
        EXPECT_TRUE(record->IsNew());
        // The defaults are part of the rights: the demo user now owns the record with R and W.
        LONG rights = 0;
        ASSERT_EQ(record->get_ElementRights(&rights), S_OK);
        // The mask keeps the low four bits. Comparing for equality also proves that the other two
        // of them are not granted.
        EXPECT_EQ(rights & 0xF, 0x3);

        // A folder without most of the fields takes what it has.
        CComPtr<CRecordBuffer> partial = NewRecord(bare);
        Put(partial, u"ENTITY_TYPE", Text("TEST.DOC"));
        EXPECT_EQ(partial->Load(defaults), S_OK);
        EXPECT_EQ(Current(partial, u"OWNER"), "DEMO");
    }
}

TEST_P(RecordLoadTest, MergeTakesOverValuesButNotOwnershipRightsOrOrigin) {
    Run(std::string("CREATE TABLE SOURCE (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME "
                    "varchar(40), PRICE decimal(10,2), EXTRA varchar(10), ") +
        kRightsColumns + ")");
    CComPtr<CVantrelFolder> sources = Folder(u"SOURCE");
    // The source's key is never set, and EXTRA has no counterpart in RECS, so the merge must pass
    // over both without failing.
    CComPtr<CRecordBuffer> source = NewRecord(sources);
    Put(source, u"NAME", Text("merged"));
    Put(source, u"PRICE", Text(""));
    Put(source, u"EXTRA", Text("not here"));
    // The six fields get the same text, so the result shows field by field what was taken.
    // ENTITY_TYPE is the one among them that Merge does take over.
    const char16_t* const kept[] = {u"OWNER",        u"OWNER_GROUP",  u"WORLD_GROUP",
                                    u"FILE_ORIG_AT", u"FILE_ORIG_TO", u"ENTITY_TYPE"};
    for (const char16_t* field : kept)
        Put(source, field, Text("from source"));
    Put(source, u"RIGHTS", CComVariant(7L));

    CComPtr<CRecordBuffer> record = ReadRecord(m_recs, "5");
    // These edits set the modified flags of four fields. The zero flags expected afterwards
    // therefore show that Merge resets the flag even where it leaves the value, as for PRICE and
    // OWNER.
    for (const char16_t* field : {u"NAME", u"PRICE", u"OWNER", u"FILE_ORIG_TO"})
        ASSERT_EQ(record->SetValue(CComVariant(field), Text("1")), S_OK) << WideToAnsi(field);
    EXPECT_EQ(record->Merge(nullptr), E_INVALIDARG);
    ASSERT_EQ(record->Merge(source), S_OK);

    struct Case {
        const char16_t* field;
        const char* current;
    } cases[] = {
        {u"NAME", "merged"},    // taken over
        {u"PRICE", "1.00"},     // an empty value is not
        {u"QELKEY", "5.00000"}, // nor a null one
        {u"OWNER", "1"},
        {u"FILE_ORIG_TO", "1"},
        {u"OWNER_GROUP", "<null>"},
        {u"WORLD_GROUP", "<null>"},
        {u"RIGHTS", "<null>"},
        {u"FILE_ORIG_AT", "<null>"},
        {u"ENTITY_TYPE", "from source"}, // any other field is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToAnsi(c.field));
        EXPECT_EQ(Current(record, c.field), c.current);
        EXPECT_EQ(Modified(record, c.field), 0) << "every field of the source is unmodified";
    }
}

TEST_P(RecordLoadTest, MergeNeedsTheRightToWrite) {
    // Locked by its owner, who is somebody else: the demo user keeps no more than L.
    Run("UPDATE RECS SET OWNER = 'someone', RIGHTS = 129 WHERE QELKEY = 5");
    // Read after the update, so that the buffer carries the lock: 129 is 128 for the lock plus 1
    // for the owner's R.
    CComPtr<CRecordBuffer> locked = ReadRecord(m_recs, "5");
    CComPtr<CRecordBuffer> source = NewRecord(m_recs);
    Put(source, u"NAME", Text("merged"));
    EXPECT_EQ(locked->Merge(source), E_ACCESSDENIED);
    EXPECT_EQ(Current(locked, u"NAME"), "stored");
}

TEST_P(RecordLoadTest, ADuplicateOfAStoredRecordIsWrittenAsANewRow) {
    CComPtr<CRecordBuffer> stored = ReadRecord(m_recs, "5");
    // Duplicate hands out the interface; RecordObject gets the implementing object that the
    // helpers need.
    CComPtr<IRecordBuffer> copyFace;
    ASSERT_EQ(stored->Duplicate(&copyFace), S_OK);
    CComPtr<CRecordBuffer> copy = RecordObject(copyFace);
    EXPECT_TRUE(copy->IsNew());
    EXPECT_EQ(Current(copy, u"NAME"), "stored");

    // Deleting an unsaved copy succeeds without touching the table, although the copy was made
    // from row 5.
    EXPECT_EQ(copy->Delete(), S_OK);
    EXPECT_EQ(Single("SELECT COUNT(*) FROM RECS"), "1") << "nothing deleted";
    // Insert reports success as 0 and turns the copy into a stored record. QELKEY is the primary
    // key, so the second row needs another key, while the record it was copied from keeps 5.
    ASSERT_EQ(copy->Insert(), 0);
    EXPECT_FALSE(copy->IsNew());
    EXPECT_EQ(Single("SELECT COUNT(*) FROM RECS WHERE NAME = 'stored'"), "2");
    EXPECT_NE(Current(copy, u"QELKEY"), "5.00000") << "the copy has a key of its own";
    EXPECT_EQ(Current(stored, u"QELKEY"), "5.00000");
}

} // namespace
