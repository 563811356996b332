// A selection's records on both personalities: by position, by record id and by key values,
// records put by their record id, the enumeration with the client's callback, and whether the
// criteria match records the user may not read.
#include "base/ini_file.h"
#include "dataobjects/selection_test_support.h"
#include "interfaces/rec_buf_function_interface.h"
#include "interfaces/record_buffer_interface.h"
#include "support/log_lines.h"

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using selectiontest::SelectionOnDatabase;

std::string Title(IRecordBuffer* record) {
    // Gives a missing record a text of its own, so the tables can expect "no record" in the same
    // column as a title.
    if (record == nullptr)
        return "(none)";
    CComVariant title;
    record->GetValue(CComVariant(u"TITLE"), &title);
    // The value may come in another variant type; after the conversion bstrVal is the member to
    // read.
    title.ChangeType(VT_BSTR);
    return CComBSTR(title.bstrVal).ToAnsi();
}

// The client's callback: notes each record's title, asks to stop at the record numbered
// stopAt (from 1) and throws at the record numbered throwAt.
class TitleCollector : public IRecBufFunction {
public:
    HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
    // The counts are fixed because the collector lives on the test's stack; no Release may delete
    // it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Execute(IRecordBuffer* record, LONG* stop) override {
        // Noted before the throw, so the record at which the callback fails is still in the list:
        // throwAt 2 leaves t1 and t3.
        titles.push_back(Title(record));
        // The size after the push is the record's number from 1. A throw leaves the function
        // before stop is written.
        if (static_cast<int>(titles.size()) == throwAt)
            throw std::runtime_error("callback failed");
        *stop = static_cast<int>(titles.size()) == stopAt ? 1 : 0;
        return S_OK;
    }
    // 0 means never, since at least one title is held when the numbers are compared.
    int stopAt = 0;
    int throwAt = 0;
    std::vector<std::string> titles;
};

// The user logged in here may read t1, t3, t5 and t7 of the documents but not, for example, t2 or
// t6. The expected counts and titles rest on this split.
class SelectionRecords : public SelectionOnDatabase {
protected:
    void SetUp() override {
        SelectionOnDatabase::SetUp();
        LogInAsAnnaOfTech();
    }
    // A record buffer of the folder with only the key set; "" leaves the key unset.
    CComPtr<IRecordBuffer> KeyBuffer(const char* key) {
        CComPtr<IRecordBuffer> buffer;
        EXPECT_EQ(Folder()->CreateBuffer(&buffer), S_OK);
        if (*key != '\0') {
            EXPECT_EQ(buffer->SetValue(CComVariant(u"QELKEY"), CComVariant(std::string_view(key))),
                      S_OK);
        }
        return buffer;
    }
    // Gets the id from a buffer with only the key set, so it also works for records that the
    // selection does not hold, such as key 2.
    LONG RecIdOfKey(const char* key) {
        LONG id = 0;
        EXPECT_EQ(KeyBuffer(key)->get_RecID(&id), S_OK) << key;
        return id;
    }
    // The entries come from DoUpdate, so it must run before records are asked for by position; And
    // only sets the criteria, and an empty text sets no restriction.
    CComPtr<IVantrelSelection> Read(const char16_t* criteria = u"") {
        CComPtr<IVantrelSelection> selection = NewSelection();
        EXPECT_EQ(selection->And(CComBSTR(criteria)), S_OK);
        EXPECT_EQ(selection->DoUpdate(), S_OK);
        return selection;
    }
};

// The ways to ask differ in how they report a miss. A position equal to the count gives
// E_INVALIDARG and -1 gives E_FAIL; a record id not held gives S_OK with no record, unless it is
// negative; a key not held gives E_FAIL.
TEST_P(SelectionRecords, RecordsByPositionRecordIdAndKey) {
    CComPtr<IVantrelSelection> selection = Read();
    LONG count = 0;
    LONG found = 0;
    struct Case {
        const char* what;
        // The output is passed in, so each case can be given an empty pointer of its own.
        std::function<HRESULT(IRecordBuffer**)> get;
        HRESULT hr;
        const char* title;
    } const kCases[] = {
        {"first position", [&](IRecordBuffer** r) { return selection->GetRecordAt(0, r); }, S_OK,
         "t1"},
        {"last position", [&](IRecordBuffer** r) { return selection->GetRecordAt(3, r); }, S_OK,
         "t7"},
        {"position of the count", [&](IRecordBuffer** r) { return selection->GetRecordAt(4, r); },
         E_INVALIDARG, "(none)"},
        {"position -1", [&](IRecordBuffer** r) { return selection->GetRecordAt(-1, r); }, E_FAIL,
         "(none)"},
        {"record id held",
         [&](IRecordBuffer** r) { return selection->GetRecordAtRecId(RecIdOfKey("3"), r); }, S_OK,
         "t3"},
        {"record id of a record not held",
         [&](IRecordBuffer** r) { return selection->GetRecordAtRecId(RecIdOfKey("2"), r); }, S_OK,
         "(none)"},
        {"record id 0", [&](IRecordBuffer** r) { return selection->GetRecordAtRecId(0, r); }, S_OK,
         "(none)"},
        {"record id never handed out",
         [&](IRecordBuffer** r) { return selection->GetRecordAtRecId(0x7ffffff0, r); }, S_OK,
         "(none)"},
        {"negative record id",
         [&](IRecordBuffer** r) { return selection->GetRecordAtRecId(-5, r); }, E_FAIL, "(none)"},
        {"key held",
         [&](IRecordBuffer** r) { return selection->GetRecordByKey(KeyBuffer("5"), r, &found); },
         S_OK, "t5"},
        {"key of a record not held",
         [&](IRecordBuffer** r) { return selection->GetRecordByKey(KeyBuffer("2"), r, &found); },
         E_FAIL, "(none)"},
        {"key of no record",
         [&](IRecordBuffer** r) { return selection->GetRecordByKey(KeyBuffer("99"), r, &found); },
         E_FAIL, "(none)"},
    };
    for (const Case& c : kCases) {
        // Declared inside the loop, so that a record from an earlier case cannot stand in for one
        // that was not returned.
        CComPtr<IRecordBuffer> record;
        EXPECT_EQ(c.get(&record), c.hr) << c.what;
        EXPECT_EQ(Title(record), c.title) << c.what;
    }
    CComPtr<IRecordBuffer> byKey;
    // Asked again here because the last cases of the table failed and say nothing about found. It
    // becomes 1 although t5 stands at position 2, so it is not the position.
    EXPECT_EQ(selection->GetRecordByKey(KeyBuffer("5"), &byKey, &found), S_OK);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(selection->get_Count(&count), S_OK);
    // Still 4: asking for records that are not held has not added them.
    EXPECT_EQ(count, 4);
}

// A put is decided by the record id of the buffer. With no id or one already held nothing changes
// and S_OK is returned, and a new one is taken only at the end.
TEST_P(SelectionRecords, RecordsArePutByTheirRecordIdOnly) {
    CComPtr<IVantrelSelection> selection = Read();
    EXPECT_EQ(selection->PutRecordAt(-1, KeyBuffer("")), S_OK);  // no record id: nothing put
    EXPECT_EQ(selection->PutRecordAt(-1, KeyBuffer("3")), S_OK); // held already
    LONG count = 0;
    EXPECT_EQ(selection->get_Count(&count), S_OK);
    EXPECT_EQ(count, 4);
    // Record 2 was not read by the query, as this user may not read it, yet putting it by hand
    // appends it.
    EXPECT_EQ(selection->PutRecordAt(-1, KeyBuffer("2")), S_OK);
    // A new record at a given position is refused, so the count below rises from 4 to 5 and not to
    // 6.
    EXPECT_EQ(selection->PutRecordAt(0, KeyBuffer("6")), E_FAIL);
    EXPECT_EQ(selection->get_Count(&count), S_OK);
    EXPECT_EQ(count, 5);
    CComPtr<IRecordBuffer> record;
    // Position 4 is the new last one, which shows that the record was appended and not sorted in
    // between t1 and t3.
    EXPECT_EQ(selection->GetRecordAt(4, &record), S_OK);
    EXPECT_EQ(Title(record), "t2");
}

// The record at which the callback asks to stop is still passed to it, so stopAt 3 gives three
// titles. Asking to stop is a normal end with S_OK, whereas an exception from the callback becomes
// E_FAIL.
TEST_P(SelectionRecords, EnumerationStopsWhenTheCallbackAsksOrFails) {
    CComPtr<IVantrelSelection> selection = Read();
    struct Case {
        int stopAt;
        int throwAt;
        HRESULT hr;
        std::vector<std::string> titles;
    } const kCases[] = {
        {3, 0, S_OK, {"t1", "t3", "t5"}},
        {0, 0, S_OK, {"t1", "t3", "t5", "t7"}},
        {1, 0, S_OK, {"t1"}},
        {0, 2, E_FAIL, {"t1", "t3"}},
    };
    for (const Case& c : kCases) {
        // A new collector for each case, because the record numbers are taken from the size of its
        // list.
        TitleCollector callback;
        callback.stopAt = c.stopAt;
        callback.throwAt = c.throwAt;
        EXPECT_EQ(selection->EnumSelection(&callback), c.hr) << c.stopAt << "/" << c.throwAt;
        EXPECT_EQ(callback.titles, c.titles) << c.stopAt << "/" << c.throwAt;
    }
    // The exception must not only be turned into an error code but also be written to the log with
    // the name of the method.
    EXPECT_NE(testsupport::ReadFile("errlog.err")
                  .find("Unhandled Exception in CVantrelSelection::EnumSelection"),
              std::string::npos);
}

// Hidden is true as soon as one match may not be read: 't1' and 't2' together give true, 't1'
// alone false. Criteria that match nothing give false too, since there is nothing to hide.
TEST_P(SelectionRecords, HiddenElementsAreTheMatchesTheUserMayNotRead) {
    // Switched on before the first question, because the checks below search the traced queries in
    // dbms_log.txt.
    TraceQueries();
    struct Case {
        const char16_t* criteria;
        HRESULT hr;
        VARIANT_BOOL hidden;
    } const kCases[] = {
        {u"", S_OK, VARIANT_TRUE},
        {u"TITLE = 't1'", S_OK, VARIANT_FALSE},
        {u"TITLE IN ('t1', 't3', 't5')", S_OK, VARIANT_FALSE},
        {u"TITLE = 't6'", S_OK, VARIANT_TRUE},
        {u"TITLE IN ('t1', 't2')", S_OK, VARIANT_TRUE},
        {u"TITLE = 'none'", S_OK, VARIANT_FALSE},
    };
    for (const Case& c : kCases) {
        // No DoUpdate is made: the answer comes from the criteria and not from entries read
        // before.
        CComPtr<IVantrelSelection> selection = NewSelection();
        ASSERT_EQ(selection->And(CComBSTR(c.criteria)), S_OK);
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an output left unwritten fails
        // the check.
        VARIANT_BOOL hidden = 7;
        EXPECT_EQ(selection->HasHiddenElements(&hidden), c.hr) << CComBSTR(c.criteria).ToAnsi();
        EXPECT_EQ(hidden, c.hidden) << CComBSTR(c.criteria).ToAnsi();
    }
    // Shows that the database was really asked. There is one blank before FROM here, unlike the
    // count text of the selection's query, which has two.
    EXPECT_NE(testsupport::ReadFile("dbms_log.txt").find("SELECT COUNT(*) FROM "),
              std::string::npos);

    // Criteria that would end their condition are refused as the query refuses them.
    std::remove("dbms_log.txt");
    // Removed so that the lines counted at the end come from the refused criteria alone.
    std::remove("dw_error.err");
    CComPtr<IVantrelSelection> selection = NewSelection();
    // Put into parentheses this would read (1 = 1) OR (1 = 1) and so leave its own condition. And
    // still accepts it; the refusal comes when the criteria are used.
    ASSERT_EQ(selection->And(CComBSTR(u"1 = 1) OR (1 = 1")), S_OK);
    VARIANT_BOOL hidden = 7;
    EXPECT_EQ(selection->HasHiddenElements(&hidden), E_FAIL);
    // The output is set to false even though the call fails, so the return code must be checked
    // before it is believed.
    EXPECT_EQ(hidden, VARIANT_FALSE);
    // The criteria are refused before a count query reaches the database.
    EXPECT_EQ(testsupport::ReadFile("dbms_log.txt").find("SELECT COUNT(*)"), std::string::npos);
    EXPECT_EQ(testsupport::LinesWithCode("dw_error.err", 2019), 2);
}

// PLAIN has only a key and a name, so there are no rights columns by which a row could be hidden.
TEST_P(SelectionRecords, AViewWithoutRightsHidesNothingAndIsNotAsked) {
    Run("CREATE TABLE PLAIN (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME varchar(40))");
    Run("INSERT INTO PLAIN (QELKEY, NAME) VALUES (1, 'p1')");
    // Tracing starts after the table is filled; the check at the end needs only the queries of
    // HasHiddenElements.
    TraceQueries();
    CComPtr<IVantrelSelection> selection = NewSelection("PLAIN", u"NAME");
    ASSERT_NE(selection, nullptr);
    VARIANT_BOOL hidden = 7;
    EXPECT_EQ(selection->HasHiddenElements(&hidden), S_OK);
    EXPECT_EQ(hidden, VARIANT_FALSE);
    EXPECT_EQ(testsupport::ReadFile("dbms_log.txt").find("SELECT COUNT(*)"), std::string::npos);
}

// With the read-rights check switched off nothing is hidden, and the database is not asked.
class SelectionHiddenCheckOff : public SelectionOnDatabase {};

TEST_P(SelectionHiddenCheckOff, NothingIsHiddenAndNothingAsked) {
    {
        // The inner block ends the use of the settings file before LogIn, so the session starts
        // with the check already switched off. This is why the fixture has no SetUp that logs in.
        IniFile ini(m_made.ini_file.c_str());
        ASSERT_EQ(ini.Set("PATH", "CheckReadRights", "0"), 0);
        ASSERT_EQ(ini.Close(), 0);
    }
    LogIn();
    AddDocuments();
    // A user with limited rights acts on the same kind of documents; with the check on, a
    // selection without criteria reports hidden elements.
    ActAs("ANNA", "TECH");
    TraceQueries();
    CComPtr<IVantrelSelection> selection = NewSelection();
    VARIANT_BOOL hidden = 7;
    EXPECT_EQ(selection->HasHiddenElements(&hidden), S_OK);
    EXPECT_EQ(hidden, VARIANT_FALSE);
    // An answer of false alone could also come from a count; the missing query shows that none was
    // made.
    EXPECT_EQ(testsupport::ReadFile("dbms_log.txt").find("SELECT COUNT(*)"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Personalities, SelectionHiddenCheckOff, testing::Values(false, true),
                         selectiontest::PersonalityName);

// Runs each test of the suite twice, once for each personality.
INSTANTIATE_TEST_SUITE_P(Personalities, SelectionRecords, testing::Values(false, true),
                         selectiontest::PersonalityName);

} // namespace
