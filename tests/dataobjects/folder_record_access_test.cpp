/*
 * Reads records through folders, once for each server personality, and checks what comes back,
 * what is cached and what is logged. The fixture creates its tables over a second connection, so a
 * test can change rows without the session taking part, while the folders come from the session
 * itself. A record is asked for either by an interned id built from its key values, which a cache
 * may answer, or by a key record, which gives a new object on each read. Folders are fetched after
 * their tables exist, and a cached id has to be invalidated before a changed row shows.
 */
#include "base/recid_atom_list.h"
#include "database/session_on_database.h"
#include "dataobjects/rec_id_key_helper.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/ado/ado_ptr.h"
#include "platform/ado/command.h"
#include "platform/com/com_variant.h"
#include "support/record_double.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using dbtest::LinesWithCode;
using testsupport::ReadFile;

// One key value of a record id: a text, or else a number.
struct KeyValue {
    // Decides which member counts: once a text is present, number is ignored.
    std::optional<std::string> text;
    double number = 0;
};
KeyValue T(const char* text) {
    return {text, 0};
}
// Leaves the text absent rather than empty, because IdOf tests only for its presence.
KeyValue N(double number) {
    return {std::nullopt, number};
}

// The record id of the key values, interned as the folder's ids are.
LONG IdOf(const std::vector<KeyValue>& values) {
    // The values go in by position, in the order of the folder's key fields: {T("P"), N(1)} is
    // PARTNO P with REV 1.
    RecIdKeyHelper key;
    for (const KeyValue& value : values) {
        if (value.text)
            key.AppendString(value.text->c_str(), false);
        else
            key.AppendDouble(value.number, false);
    }
    // SysFreeString accepts a null pointer, so the call at the end needs no test for whether a
    // string is still there to free.
    BSTR blob = nullptr;
    key.ToBstr(&blob);
    ULONG id = 0;
    recid_add(&blob, &id);
    SysFreeString(blob); // a known key stays with the caller
    return static_cast<LONG>(id);
}

// Turns a field into text for comparison and gives each way of having none its own marker. A null
// record is allowed and yields "(no value)", so callers can pass on the result of a read that
// found nothing.
std::string TextOf(IRecordBuffer* record, const char16_t* field) {
    CComVariant value;
    if (record == nullptr || FAILED(record->GetValue(CComVariant(field), &value)))
        return "(no value)";
    // Tested before the conversion: a VT_NULL variant does not change to a string and would come
    // out as "(?)".
    if (value.vt == VT_NULL)
        return "(null)";
    return SUCCEEDED(value.ChangeType(VT_BSTR)) ? CComBSTR(value.bstrVal).ToAnsi() : "(?)";
}

// Record reads on a database of each personality (the parameter: Oracle).
class FolderRecordAccessTest : public dbtest::SessionOnDatabase,
                               public testing::WithParamInterface<bool> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam can already be
    // used here.
    FolderRecordAccessTest() : SessionOnDatabase(GetParam()) {}

    // The base set-up and the login come first, since the second connection is opened on what they
    // prepare. The tables are filled here, but no folder is fetched yet, so a test can still
    // create tables or views of its own.
    void SetUp() override {
        SessionOnDatabase::SetUp();
        DefaultEntryWithLogin();
        m_connection = OpenOther();
        // The ANSI type names, which both servers take; a date is DATE under Oracle.
        Run(std::string("CREATE TABLE DOCS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME "
                        "varchar(40), PRICE numeric(10,2), CREATED ") +
            (GetParam() ? "DATE" : "datetime") + ")");
        Run("CREATE TABLE PARTS (PARTNO varchar(20) NOT NULL, REV numeric(5,0) NOT NULL, TITLE "
            "varchar(80), PRIMARY KEY (PARTNO, REV))");
        // Eleven key columns, K1 to K11, one folder whose key is too wide for the prepared read
        // that PARTS uses.
        std::string wide = "CREATE TABLE WIDE (";
        for (int i = 1; i <= 11; ++i)
            wide += "K" + std::to_string(i) + " numeric(5,0) NOT NULL, ";
        Run(wide + "VAL varchar(10), PRIMARY KEY (K1, K2, K3, K4, K5, K6, K7, K8, K9, K10, K11))");
        // CREATED is left out of both rows and stays NULL. The second row has a fractional key,
        // which the numeric(18,5) column keeps exactly.
        Run("INSERT INTO DOCS (QELKEY, NAME, PRICE) VALUES (1, 'Pump', 12.5)");
        Run("INSERT INTO DOCS (QELKEY, NAME, PRICE) VALUES (1.5, 'Half', 3)");
        // The doubled quote is SQL's escape, so the first part number is stored as O'A. Part P has
        // three revisions, so only both key fields together pick out one row.
        for (const char* row :
             {"'O''A', 1, 'quoted'", "'P', 1, 'first'", "'P', 2, 'second'", "'P', 3, 'third'"})
            Run(std::string("INSERT INTO PARTS (PARTNO, REV, TITLE) VALUES (") + row + ")");
        Run("INSERT INTO WIDE VALUES (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 'eleven')");
    }

    void Run(const std::string& statement) {
        m_connection->Execute(CComBSTR(std::string_view(statement)), nullptr,
                              adCmdText | adExecuteNoRecords);
    }

    // Changes the mask in the session's environment while the session runs; it stays in force
    // until the next call.
    void Trace(int mask) {
        m_session->GetEnvironment().put(("_DB_TRACE_=" + std::to_string(mask)).c_str());
    }

    // Hands on the session's plain pointer, which tests use without releasing. It can be null,
    // hence the ASSERT_NE after each lookup.
    CVantrelFolder* Folder(const char* name) { return m_session->GetFolderByName(name); }

    // Checks the result without ending the test and hands back what the folder put in the pointer.
    // The static result type keeps the reference, so records can be compared by address while
    // held.
    static CComPtr<IRecordBuffer> Read(CVantrelFolder* folder, LONG id, HRESULT want = S_OK) {
        CComPtr<IRecordBuffer> record;
        EXPECT_EQ(folder->GetRecordAtRecId(id, &record), want) << "id " << id;
        return record;
    }

    // A new record of the folder whose fields hold the values (no rights check).
    static CComPtr<IRecordBuffer>
    KeyRecord(CVantrelFolder* folder,
              const std::vector<std::pair<const char16_t*, CComVariant>>& values) {
        CComPtr<IRecordBuffer> buffer;
        EXPECT_EQ(folder->CreateBuffer(&buffer), S_OK);
        // QueryInterface with IID_NULL yields the CRecordBuffer behind the interface, which is
        // needed to reach a field by its name and write its value directly.
        void* object = nullptr;
        buffer->QueryInterface(IID_NULL, &object);
        for (const auto& [field, value] : values)
            static_cast<CRecordBuffer*>(object)
                ->FindFieldByItem(CComVariant(field))
                ->put_value(value);
        return buffer;
    }

    _ConnectionPtr m_connection;
};

// Runs each TEST_P of the fixture twice; the lambda makes the test names end in MSSql for false
// and Oracle for true.
INSTANTIATE_TEST_SUITE_P(Personalities, FolderRecordAccessTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

TEST_P(FolderRecordAccessTest, AnIdReadTwiceGivesTheSameRecordUntilItsCacheEntryGoes) {
    CVantrelFolder* folder = Folder("DOCS");
    ASSERT_NE(folder, nullptr);
    const LONG id = IdOf({N(1)});
    CComPtr<IRecordBuffer> first = Read(folder, id);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TextOf(first, u"NAME"), "Pump");
    void* object = nullptr;
    first->QueryInterface(IID_NULL, &object);
    // A record that came from the database must not count as new.
    EXPECT_FALSE(static_cast<CRecordBuffer*>(object)->IsNew());

    // The second read is served by the cache: the change in the database is not seen.
    Run("UPDATE DOCS SET NAME = 'Valve' WHERE QELKEY = 1");
    EXPECT_EQ(Read(folder, id), first);
    EXPECT_EQ(folder->InvalidateCacheAtRecId(nullptr, IdOf({N(99)})), S_OK); // never cached
    EXPECT_EQ(Read(folder, id), first);
    // The id -1 belongs to no record; the entry for key 1 goes with it, as the next read shows.
    EXPECT_EQ(folder->InvalidateCacheAtRecId(nullptr, -1), S_OK);
    CComPtr<IRecordBuffer> second = Read(folder, id);
    ASSERT_NE(second, nullptr);
    // Comparing addresses is meaningful only because first is still held: a freed record's address
    // could be given out again.
    EXPECT_NE(second, first);
    EXPECT_EQ(TextOf(second, u"NAME"), "Valve");
    EXPECT_EQ(TextOf(first, u"NAME"), "Pump") << "a held record is not changed";
    // This time the entry is dropped by its own id. The row has not changed since, so only the new
    // address tells the two reads apart.
    EXPECT_EQ(folder->InvalidateCacheAtRecId(nullptr, id), S_OK);
    EXPECT_NE(Read(folder, id), second);
    // The fraction has to survive the way into the id and back: 1.5 must find 'Half', not the row
    // with key 1.
    EXPECT_EQ(TextOf(Read(folder, IdOf({N(1.5)})), u"NAME"), "Half");
}

TEST_P(FolderRecordAccessTest, IdsNeverHandedOutOrWithoutRowGiveNoRecord) {
    CVantrelFolder* folder = Folder("DOCS");
    ASSERT_NE(folder, nullptr);
    // Lies well above the ids counted so far, so the one or so that IdOf may add below cannot
    // reach it.
    const LONG unknown = static_cast<LONG>(recid_count()) + 1000;
    struct Case {
        LONG id;
        bool logged; // as an id never handed out
    };
    // The last id is properly interned, but DOCS has no row with key 777. It fails like the
    // others, yet is not reported as an invalid id.
    const Case kCases[] = {{0, true}, {-1, true}, {unknown, true}, {IdOf({N(777)}), false}};
    for (const int trace : {0, 2}) {
        Trace(trace);
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.id);
            // Starts from a non-null value, so the check below proves that the call itself cleared
            // the pointer.
            IRecordBuffer* record = reinterpret_cast<IRecordBuffer*>(1);
            EXPECT_EQ(folder->GetRecordAtRecId(c.id, &record), E_FAIL);
            EXPECT_EQ(record, nullptr);
        }
    }
    // Three ids count as never handed out, and each is tried under two trace masks: three lines,
    // not six, are expected.
    EXPECT_EQ(LinesWithCode("errlog.err", 2030), 3) << ReadFile("errlog.err");
    // The log holds the umlaut as the single byte \xfc. The escape ends there because the next
    // letter, l, is no hex digit.
    EXPECT_NE(ReadFile("errlog.err")
                  .find("Ung\xfcltige RecID in CVantrelFolder::get_RecordAtRecId: "
                        "Id ist " +
                        std::to_string(unknown)),
              std::string::npos);
    // A missing out pointer is answered with its own code, different from the E_FAIL of an id
    // without a record.
    EXPECT_EQ(folder->GetRecordAtRecId(1, nullptr), E_POINTER);
}

// A read the database fails is a failed read, never a read that found no record.
TEST_P(FolderRecordAccessTest, OtherDatabaseErrorsFailTheReadWithoutRecord) {
    // Both folders are fetched while their tables exist. Dropping the tables afterwards makes the
    // read fail, not the lookup.
    CVantrelFolder* parts = Folder("PARTS");
    CVantrelFolder* wide = Folder("WIDE"); // reads by literal values only
    ASSERT_NE(parts, nullptr);
    ASSERT_NE(wide, nullptr);
    std::vector<KeyValue> eleven;
    for (int i = 1; i <= 11; ++i)
        eleven.push_back(N(i));
    Run("DROP TABLE PARTS");
    Run("DROP TABLE WIDE");
    struct Case {
        CVantrelFolder* folder;
        LONG id;
        // The log code tells the two ways of reading apart: 2059 for the prepared command of
        // PARTS, 2959 for the literal read of WIDE.
        int code;
    };
    for (const Case& c :
         {Case{parts, IdOf({T("P"), N(1)}), 2059}, Case{wide, IdOf(eleven), 2959}}) {
        SCOPED_TRACE(c.code);
        IRecordBuffer* record = reinterpret_cast<IRecordBuffer*>(1);
        const HRESULT hr = c.folder->GetRecordAtRecId(c.id, &record);
        // Asks only for some failure code, since the error comes from the database and may differ
        // between servers.
        EXPECT_TRUE(FAILED(hr)) << hr;
        EXPECT_EQ(record, nullptr);
        EXPECT_GE(LinesWithCode("dw_error.err", c.code), 1) << ReadFile("dw_error.err");
    }
}

TEST_P(FolderRecordAccessTest, KeysReadByParametersOrLiteralValuesAndElevenFieldKeys) {
    CVantrelFolder* parts = Folder("PARTS");
    CVantrelFolder* wide = Folder("WIDE");
    ASSERT_NE(parts, nullptr);
    ASSERT_NE(wide, nullptr);
    struct Case {
        CVantrelFolder* folder;
        LONG id;
        const char16_t* field;
        const char* want;
    };
    std::vector<KeyValue> eleven;
    for (int i = 1; i <= 11; ++i)
        eleven.push_back(N(i));
    // The quote in O'A is the telling case: as a parameter it needs no escaping, as a literal it
    // has to be doubled, and both rounds must find the same row.
    const Case kCases[] = {
        {parts, IdOf({T("O'A"), N(1)}), u"TITLE", "quoted"},
        {parts, IdOf({T("P"), N(3)}), u"TITLE", "third"},
        {wide, IdOf(eleven), u"VAL", "eleven"},
    };
    // The first round reads PARTS by its prepared command; a text where the revision number
    // belongs does not convert and turns PARTS to literal reads, which the second round uses.
    // Both servers refuse to compare the number column with that text (the read is logged and
    // fails).
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.want);
            EXPECT_EQ(TextOf(Read(c.folder, c.id), c.field), c.want);
        }
        if (round == 0) {
            CComPtr<IRecordBuffer> refused;
            EXPECT_TRUE(FAILED(parts->GetRecordAtRecId(IdOf({T("P"), T("x")}), &refused)));
            EXPECT_EQ(refused, nullptr);
            // Without emptying the caches the second round would be answered from memory and never
            // try the literal reads.
            parts->InvalidateCacheAtRecId(nullptr, -1);
            wide->InvalidateCacheAtRecId(nullptr, -1);
        }
    }
    EXPECT_EQ(LinesWithCode("dw_error.err", 2059), 0) << ReadFile("dw_error.err");
    // The one line comes from the refused read between the rounds. That it has code 2959 and not
    // 2059 shows the read had already gone over to literal values.
    EXPECT_EQ(LinesWithCode("dw_error.err", 2959), 1) << ReadFile("dw_error.err");
}

TEST_P(FolderRecordAccessTest, AKeyReadsNoneOneOrTheFirstOfSeveralRecords) {
    CVantrelFolder* parts = Folder("PARTS");
    ASSERT_NE(parts, nullptr);
    // Three tags of one part give three rows of the view with the part's key.
    Run("CREATE TABLE TAGS (PARTNO varchar(20), REV numeric(5,0), TAG varchar(10))");
    for (const char* tag : {"'a'", "'b'", "'c'"})
        Run(std::string("INSERT INTO TAGS VALUES ('P', 1, ") + tag + ")");
    Run("CREATE VIEW V_PART_TAGS AS SELECT p.PARTNO, p.REV, p.TITLE, t.TAG FROM PARTS p JOIN "
        "TAGS t ON t.PARTNO = p.PARTNO AND t.REV = p.REV");
    // Fetched only now because the view has just been created; the folder takes PARTNO and REV as
    // its key, which three of its rows share.
    CVantrelFolder* tagged = Folder("V_PART_TAGS");
    ASSERT_NE(tagged, nullptr);
    struct Case {
        CVantrelFolder* folder;
        std::vector<std::pair<const char16_t*, CComVariant>> key;
        // Tells none, one and several apart rather than counting rows: the three tagged rows of P,
        // 1 are reported as 2.
        LONG count;
        const char* title;
    };
    const Case kCases[] = {
        {parts, {{u"PARTNO", CComVariant(u"P")}, {u"REV", CComVariant(2.0)}}, 1, "second"},
        {parts, {{u"PARTNO", CComVariant(u"O'A")}, {u"REV", CComVariant(1.0)}}, 1, "quoted"},
        {parts, {{u"PARTNO", CComVariant(u"P")}, {u"REV", CComVariant(4.0)}}, 0, "(no value)"},
        {tagged, {{u"PARTNO", CComVariant(u"P")}, {u"REV", CComVariant(1.0)}}, 2, "first"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        CComPtr<IRecordBuffer> key = KeyRecord(c.folder, c.key);
        CComPtr<IRecordBuffer> found;
        // Starts at -1, a count no case expects, so a call that leaves it unset is noticed.
        LONG count = -1;
        EXPECT_EQ(c.folder->GetRecordByKey(key, &found, &count), S_OK);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(TextOf(found, u"TITLE"), c.title);
        // Finding nothing is a success with a null record and count 0, so there is nothing to
        // compare with a second read.
        if (found == nullptr)
            continue;
        // Records read by key are not cached.
        CComPtr<IRecordBuffer> again;
        EXPECT_EQ(c.folder->GetRecordByKey(key, &again, &count), S_OK);
        EXPECT_NE(again, found);
    }
    CComPtr<IRecordBuffer> found;
    LONG count = 0;
    // A missing key record is refused as a bad argument, not treated as a key that matches
    // nothing.
    EXPECT_EQ(parts->GetRecordByKey(nullptr, &found, &count), E_INVALIDARG);
}

// A key record as a client may hand it in: its values by field number, as they come.
class KeyValues : public testsupport::RecordDouble {
public:
    explicit KeyValues(std::vector<CComVariant> values) : m_values(std::move(values)) {}
    // Answers only a VT_I4 field number from 0 to one below the number of values; an item given by
    // name fails. VariantCopy gives the caller a copy of its own, so the stored values can be read
    // again by the next call.
    HRESULT GetValue(VARIANT item, VARIANT* value) override {
        if (item.vt != VT_I4 || item.lVal < 0 || item.lVal >= static_cast<LONG>(m_values.size()))
            return E_FAIL;
        return VariantCopy(value, &m_values[static_cast<size_t>(item.lVal)]);
    }

private:
    std::vector<CComVariant> m_values;
};

TEST_P(FolderRecordAccessTest, KeyConditionsQuoteTextsAndTakeOnlyPlainNumbers) {
    struct Case {
        const char* folder;
        std::vector<CComVariant> key;
        const char* where; // null: refused
    };
    // Texts are quoted with inner quotes doubled, and a value of type VT_EMPTY becomes NULL. For a
    // number column a text must be one number: "1,5" becomes 1.5 with the comma as decimal sign,
    // while "1,5,0" or a text with more SQL after the number is refused.
    const Case kCases[] = {
        {"PARTS", {CComVariant(u"O'A"), CComVariant(1.0)}, "PARTNO='O''A' AND REV=1"},
        {"PARTS", {CComVariant(), CComVariant(u"")}, "PARTNO=NULL AND REV=NULL"},
        {"PARTS", {CComVariant(u""), CComVariant(u"12")}, "PARTNO='' AND REV=12"},
        {"DOCS", {CComVariant(u"1,5")}, "QELKEY=1.5"},
        {"DOCS", {CComVariant(-2.25)}, "QELKEY=-2.25"},
        {"DOCS", {CComVariant(u"1 OR 1=1")}, nullptr},
        {"DOCS", {CComVariant(u"1;DELETE FROM DOCS")}, nullptr},
        {"DOCS", {CComVariant(u"1,5,0")}, nullptr},
    };
    int refused = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.where ? c.where : "refused");
        CVantrelFolder* folder = Folder(c.folder);
        ASSERT_NE(folder, nullptr);
        KeyValues key(c.key);
        CComBSTR where;
        const HRESULT built = folder->buildwhere(&key, &where);
        CComPtr<IRecordBuffer> found;
        LONG count = -1;
        // Builds the condition a second time from the same key, so a refused key is logged once by
        // each of the two calls.
        const HRESULT read = folder->GetRecordByKey(&key, &found, &count);
        if (c.where) {
            EXPECT_EQ(built, S_OK);
            EXPECT_EQ(where.ToAnsi(), c.where);
            // Success here does not mean a row was found: a comparison with =NULL matches none and
            // still reads without error.
            EXPECT_EQ(read, S_OK);
            continue;
        }
        ++refused;
        // The same refusal has two codes: buildwhere reports the bad argument, while the read
        // reports a plain failure and resets the count from -1 to 0.
        EXPECT_EQ(built, E_INVALIDARG);
        EXPECT_EQ(where.m_str, nullptr);
        EXPECT_EQ(read, E_FAIL);
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(count, 0);
    }
    // Three keys are refused and each is logged by two calls, so six lines are expected.
    EXPECT_EQ(LinesWithCode("errlog.err", 2038), 2 * refused) << ReadFile("errlog.err");
    // Both rows from the set-up are still there, so the DELETE inside the refused key never ran.
    EXPECT_EQ(dbtest::ValueText(m_connection, "SELECT COUNT(*) FROM DOCS"), "2");
}

TEST_P(FolderRecordAccessTest, FieldDescriptionsAndTheirRangeMessages) {
    CVantrelFolder* folder = Folder("DOCS");
    ASSERT_NE(folder, nullptr);
    struct Case {
        LONG field;
        LONG length;
        LONG decimals;
    };
    // Field numbers start at 0 with QELKEY: 1 is NAME, varchar(40), and 2 is PRICE, numeric(10,2).
    for (const Case& c : {Case{1, 40, 0}, Case{2, 10, 2}}) {
        SCOPED_TRACE(c.field);
        LONG length = -1, decimals = -1;
        EXPECT_EQ(folder->GetFieldLen(c.field, &length), S_OK);
        EXPECT_EQ(folder->GetFieldDec(c.field, &decimals), S_OK);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(decimals, c.decimals);
    }
    Trace(65536);
    LONG value = 0;
    // DOCS has four fields, so 7 lies above the range 0 to 3 and -1 below it; each message must
    // name the method, the folder and the number it was given.
    EXPECT_EQ(folder->GetFieldLen(7, &value), E_FAIL);
    EXPECT_EQ(folder->GetFieldDec(-1, &value), E_FAIL);
    const std::string log = ReadFile("dw_error.err");
    EXPECT_NE(log.find("Fehler in get_FieldLen in Folder DOCS Argument FldNo: 7 FldNo muss "
                       "zwischen 0 und 3 liegen"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Fehler in get_FieldDec in Folder DOCS Argument FldNo: -1 FldNo muss "
                       "zwischen 0 und 3 liegen"),
              std::string::npos)
        << log;
}

} // namespace

// The select-by-key command a folder prepares waits the configured command time-out, as every
// other statement on its connection does, not an ADO command's own 30 seconds.
TEST_P(FolderRecordAccessTest, TheKeyCommandWaitsTheConfiguredCommandTimeout) {
    // The set-up's ini, with the time-out in its connect section.
    std::string ini = ReadFile(m_db.setup().ini_file);
    const size_t connect = ini.find("[CONNECT]\n");
    ASSERT_NE(connect, std::string::npos);
    // The searched text is ten characters long with its line break, so the new entry becomes the
    // first line of the section.
    ini.insert(connect + 10, "COMMANDTIMEOUT=7\n");
    testsupport::WriteFile(m_db.setup().ini_file, ini);
    // Logs in again so that the session works with the changed ini; the set-up had logged in
    // before the entry existed.
    DefaultEntryWithLogin();

    // Collects the ADO commands created while it is installed, the only way the test gets at a
    // command the folder keeps to itself.
    struct Watch : platform::ado::CreationWatch {
        std::vector<_CommandPtr> commands;
        void Created(const char* progid, IUnknown* object) override {
            _Command* command = nullptr;
            // Finding the text at position 0 is a prefix test, so a ProgID with a version suffix
            // is accepted too. Attach takes over the reference that QueryInterface added, without
            // adding another.
            if (std::string(progid).rfind("ADODB.Command", 0) == 0 &&
                SUCCEEDED(
                    object->QueryInterface(_Command::kIid, reinterpret_cast<void**>(&command))))
                commands.emplace_back().Attach(command);
        }
    } watch;
    platform::ado::CreationWatch* previous = platform::ado::WatchCreations(&watch);
    CVantrelFolder* folder = Folder("PARTS");
    // The former watch goes back before the assertions: a failing ASSERT leaves the function, and
    // the installed pointer would then refer to a destroyed local.
    platform::ado::WatchCreations(previous);
    ASSERT_NE(folder, nullptr);
    // Without a captured command the loop below would check nothing and still pass.
    ASSERT_FALSE(watch.commands.empty());
    for (const _CommandPtr& command : watch.commands)
        EXPECT_EQ(command->GetCommandTimeout(), 7);
}
