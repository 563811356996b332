/*
 * Checks the ids a folder gives its records: the key values are packed into a blob, and a table of
 * blobs answers one id for equal bytes. Keys arrive by three ways, from a record buffer, from a
 * reader's row and from a key condition of the journal, and the same key has to give the same blob
 * whichever way it came. Small helpers lead from an id to its blob and back, so that the tests can
 * compare bytes. The table is shared by all folders, so its size is compared with a count taken
 * beforehand.
 */
#include "base/recid_atom_list.h"
#include "dataobjects/folder_test_support.h"
#include "dataobjects/rec_id_key_helper.h"
#include "dataobjects/record_row.h"
#include "platform/com/code_page.h"
#include "support/thread_locale.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using dataobjects::RecordRow;
using foldertest::FolderOnDatabase;
using testsupport::LinesWithCode;

// A reader's row as the tests set it up: columns 1.. as texts or numbers.
class TestRow : public RecordRow {
public:
    struct Column {
        int type;
        std::string text;
        double number = 0;
        long status = kStatusOk;
        bool statusReadable = true;
    };

    explicit TestRow(std::vector<Column> columns) : m_columns(std::move(columns)) {}

    int KeyColumnCount() const override { return static_cast<int>(m_columns.size()); }
    bool ColumnStatus(int column, long* status) const override {
        *status = At(column).status;
        return At(column).statusReadable;
    }
    int ColumnType(int column) const override { return At(column).type; }
    const char* ColumnText(int column) const override { return At(column).text.c_str(); }
    double ColumnDouble(int column) const override { return At(column).number; }

private:
    // Columns count from 1, the vector from 0. at() throws for a column outside the key; 0 turns
    // into a huge index and is caught as well.
    const Column& At(int column) const { return m_columns.at(static_cast<size_t>(column - 1)); }
    std::vector<Column> m_columns;
};

TestRow::Column Text(const std::string& text) {
    return {RecordRow::kText, text};
}
TestRow::Column Number(double number) {
    return {RecordRow::kDouble, "", number};
}

Bytes BytesOf(BSTR blob) {
    // The blob is taken by its byte length because it holds zero bytes, which would end a string
    // read up to its terminator.
    const auto* data = reinterpret_cast<const unsigned char*>(blob);
    return Bytes(data, data + SysStringByteLen(blob));
}

// The blob the table holds for the id.
Bytes KeyOf(LONG id) {
    BSTR blob = nullptr;
    EXPECT_EQ(recid_getkey(static_cast<ULONG>(id), &blob), 0);
    return BytesOf(blob);
}

// The id of a blob that the table already holds (a new blob would get a new id).
ULONG IdOf(const Bytes& bytes) {
    BSTR blob = SysAllocStringByteLen(reinterpret_cast<const char*>(bytes.data()),
                                      static_cast<UINT>(bytes.size()));
    ULONG id = 0;
    EXPECT_EQ(recid_add(&blob, &id), 0);
    SysFreeString(blob);
    return id;
}

// A key that cannot be packed gives an empty vector. ToBstr leaves the string to the caller, so it
// is freed here after the copy.
Bytes Blob(RecIdKeyHelper& key) {
    BSTR blob = nullptr;
    if (key.ToBstr(&blob) != RecIdKeyHelper::kOk)
        return {};
    Bytes bytes = BytesOf(blob);
    SysFreeString(blob);
    return bytes;
}

class FolderRecIdTest : public FolderOnDatabase {
protected:
    void SetUp() override {
        FolderOnDatabase::SetUp();
        Run("CREATE TABLE CODES (CODE varchar(10) NOT NULL PRIMARY KEY, TITLE varchar(20))");
        Run("CREATE TABLE FLOATKEYS (F float NOT NULL PRIMARY KEY)");
        Run("CREATE TABLE INTKEYS (ID int NOT NULL PRIMARY KEY, TITLE varchar(20))");
        Run("CREATE TABLE TRIPLE (A varchar(5) NOT NULL, B varchar(5) NOT NULL, C numeric(5,0) "
            "NOT NULL, PRIMARY KEY (A, B, C))");
        std::string columns, key;
        // Builds the column definitions and the key list side by side; the definitions end in a
        // comma because PRIMARY KEY follows them. The tests expect a key this wide to be refused.
        for (int i = 1; i <= 33; ++i) {
            const std::string name = "K" + std::to_string(i);
            columns += name + " varchar(4) NOT NULL, ";
            key += (i > 1 ? ", " : "") + name;
        }
        Run("CREATE TABLE WIDE33 (" + columns + "PRIMARY KEY (" + key + "))");
    }

    // A record of the folder with the fields set (nullopt leaves a field null).
    CComPtr<CRecordBuffer> Record(CVantrelFolder* folder,
                                  const std::vector<std::pair<const char16_t*, CComVariant>>& set) {
        CComPtr<CRecordBuffer> record = NewRecord(folder);
        for (const auto& [field, value] : set)
            Put(record, field, value);
        return record;
    }

    static CComVariant T(const char* text) { return CComVariant(std::string_view(text)); }
    static CComVariant N(double number) { return CComVariant(number); }
};

TEST_F(FolderRecIdTest, PacksTheKeyByteForByteAndInternsOneBlobPerField) {
    // The blob starts with four bytes in which bit i is set when key field i, counted from 0, is a
    // number: PARTS has its number second, hence 0x02. Texts follow with a zero and, if the length
    // is then odd, one more: AB takes four bytes, ABC four, an empty text two. Numbers are
    // eight-byte doubles, low byte first, so 12 ends in 0x28 0x40.
    struct Case {
        const char* name;
        const char16_t* folder;
        std::vector<std::pair<const char16_t*, CComVariant>> values;
        Bytes whole;
        std::vector<Bytes> fields; // the blobs of the fields alone, for a key of several fields
    } cases[] = {
        {"text and number",
         u"PARTS",
         {{u"PARTNO", T("AB")}, {u"REV", N(12)}},
         {0x02, 0, 0, 0, 'A', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0x28, 0x40},
         {{0, 0, 0, 0, 'A', 'B', 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x28, 0x40}}},
        {"one text", u"CODES", {{u"CODE", T("ABC")}}, {0, 0, 0, 0, 'A', 'B', 'C', 0}, {}},
        {"empty text", u"CODES", {{u"CODE", T("")}}, {0, 0, 0, 0, 0, 0}, {}},
        // 12 alone is the blob of the first case's second field: one id for both.
        {"one number",
         u"DOCS",
         {{u"QELKEY", N(13)}},
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2A, 0x40},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<CVantrelFolder> folder = Folder(c.folder);
        ASSERT_TRUE(folder->IsReady());
        CComPtr<CRecordBuffer> record = Record(folder, c.values);
        const ULONG before = recid_count();
        LONG id = 0;
        ASSERT_EQ(record->get_RecID(&id), S_OK);
        EXPECT_EQ(KeyOf(id), c.whole);
        // A key of several fields adds the whole blob and one per field, three for PARTS; a key of
        // one field adds just one. This holds only for values that no earlier case has put into
        // the table.
        EXPECT_EQ(recid_count() - before, 1 + c.fields.size());
        for (const Bytes& field : c.fields) {
            // IdOf finds the field's blob already in the table, so asking does not disturb the
            // counts. The field's id leads to the id of the whole key.
            const std::set<ULONG> related = recid_related(IdOf(field));
            EXPECT_EQ(related.count(static_cast<ULONG>(id)), 1u);
        }
        // The same values again: the same id, nothing new in the table.
        LONG again = 0;
        EXPECT_EQ(folder->buildRecID(Record(folder, c.values), &again), S_OK);
        EXPECT_EQ(again, id);
        EXPECT_EQ(recid_count() - before, 1 + c.fields.size());
    }
}

TEST_F(FolderRecIdTest, AKeyFieldWithoutValueGivesNoId) {
    CComPtr<CVantrelFolder> folder = Folder(u"PARTS");
    // No field, one field, the other field, and a field set to an empty variant: one gap is enough
    // to refuse the key.
    for (const auto& values : std::vector<std::vector<std::pair<const char16_t*, CComVariant>>>{
             {}, {{u"PARTNO", T("A")}}, {{u"REV", N(1)}}, {{u"PARTNO", T("A")}, {u"REV", {}}}}) {
        LONG id = 7;
        EXPECT_EQ(Record(folder, values)->get_RecID(&id), E_FAIL);
        EXPECT_EQ(id, 0);
    }
}

TEST_F(FolderRecIdTest, ARecordAndTheSameRowOfAReaderShareOneId) {
    // The members values and row state the same key twice, as the fields of a record and as the
    // columns of a reader. In the case beyond the scale, 1000.123456 has to meet 1000.12345: the
    // sixth decimal is cut, as rounding would give 1000.12346.
    struct Case {
        const char* name;
        const char* locale; // the user's locale, or null for the default
        const char16_t* folder;
        std::vector<std::pair<const char16_t*, CComVariant>> values;
        std::vector<TestRow::Column> row;
    } cases[] = {
        {"text and number",
         nullptr,
         u"PARTS",
         {{u"PARTNO", T("O'A")}, {u"REV", N(3)}},
         {Text("O'A"), Number(3)}},
        {"decimal number", nullptr, u"DOCS", {{u"QELKEY", N(12.5)}}, {Number(12.5)}},
        {"decimal comma locale", "de_DE.utf8", u"DOCS", {{u"QELKEY", N(12.5)}}, {Number(12.5)}},
        {"float key", nullptr, u"FLOATKEYS", {{u"F", N(0.125)}}, {Number(0.125)}},
        // The record's number is read at the column's scale, as the database holds it.
        {"decimals beyond the scale",
         nullptr,
         u"DOCS",
         {{u"QELKEY", N(1000.123456)}},
         {Number(1000.12345)}},
        {"text with code page letters",
         nullptr,
         u"CODES",
         {{u"CODE", CComVariant(u"\u00c4\u00df\u20ac")}},
         {Text("\xc4\xdf\x80")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<testsupport::ThreadLocale> locale;
        if (c.locale) {
            locale.emplace(c.locale);
            ASSERT_TRUE(locale->ok());
        }
        CComPtr<CVantrelFolder> folder = Folder(c.folder);
        LONG fromRecord = 0, fromRow = 0, readAgain = 0;
        CComPtr<CRecordBuffer> record = Record(folder, c.values);
        ASSERT_EQ(record->get_RecID(&fromRecord), S_OK);
        ASSERT_EQ(folder->buildRecIDFromRow(TestRow(c.row), &fromRow), S_OK);
        // The record's values are texts once read: read again, they give the same id.
        ASSERT_EQ(folder->buildRecID(record, &readAgain), S_OK);
        EXPECT_NE(fromRecord, 0);
        EXPECT_EQ(fromRow, fromRecord);
        EXPECT_EQ(readAgain, fromRecord);
    }
    // 12.5 and 12 are two records, whatever the decimal separator.
    testsupport::ThreadLocale german("de_DE.utf8");
    // With a decimal comma, a number read up to the wrong separator would lose its fraction, and
    // 12.5 would get the id of 12.
    for (const auto& [name, key] : {std::pair(u"DOCS", u"QELKEY"), std::pair(u"FLOATKEYS", u"F")}) {
        CComPtr<CVantrelFolder> folder = Folder(name);
        LONG twelve = 0, twelveAndAHalf = 0;
        ASSERT_EQ(Record(folder, {{key, N(12)}})->get_RecID(&twelve), S_OK);
        ASSERT_EQ(Record(folder, {{key, N(12.5)}})->get_RecID(&twelveAndAHalf), S_OK);
        EXPECT_NE(twelve, twelveAndAHalf);
    }
}

TEST_F(FolderRecIdTest, KeysThatCannotBePackedGetNoId) {
    std::vector<std::u16string> names;
    for (int i = 1; i <= 33; ++i)
        names.push_back(u"K" + platform::com::AnsiToWide(std::to_string(i)));
    std::vector<std::pair<const char16_t*, CComVariant>> wide;
    std::vector<TestRow::Column> wideRow;
    // The pairs keep bare pointers into names, so names has to be complete before this loop and
    // outlive the cases; a later push_back could move the texts away.
    for (const std::u16string& name : names) {
        wide.emplace_back(name.c_str(), T("x"));
        wideRow.push_back(Text("x"));
    }
    TestRow::Column nullValue = Number(1);
    nullValue.status = 3;
    TestRow::Column unreadable = Text("A");
    unreadable.statusReadable = false;
    TestRow::Column wideText = {200, "A"};

    // An empty row sends the case through a record buffer, which logs 2117; otherwise the row is
    // packed directly and logs 2116. The last text would take 4 header bytes, 8188 letters, a zero
    // and one of fill, 8194 in all, and no longer fits.
    struct Case {
        const char* name;
        const char16_t* folder;
        std::vector<std::pair<const char16_t*, CComVariant>> values; // through a record buffer
        std::vector<TestRow::Column> row;                            // else through a row
        int code;
    } cases[] = {
        {"integer key", u"INTKEYS", {{u"ID", N(5)}}, {}, 2117},
        {"33 key fields", u"WIDE33", wide, {}, 2117},
        {"33 columns of a row", u"WIDE33", {}, wideRow, 2116},
        {"row value not read", u"DOCS", {}, {nullValue}, 2116},
        {"row status not readable", u"CODES", {}, {unreadable}, 2116},
        {"row column of another type", u"CODES", {}, {wideText}, 2116},
        {"row key longer than the blob", u"CODES", {}, {Text(std::string(8188, 'x'))}, 2116},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<CVantrelFolder> folder = Folder(c.folder);
        ASSERT_TRUE(folder->IsReady());
        // The log keeps the lines of earlier cases, so one new line is asked for and not a total.
        // The count of ids likewise shows that a refused key leaves nothing in the table.
        const int logged = LinesWithCode("errlog.err", c.code);
        const ULONG before = recid_count();
        LONG id = 9;
        const HRESULT hr = c.row.empty() ? Record(folder, c.values)->get_RecID(&id)
                                         : folder->buildRecIDFromRow(TestRow(c.row), &id);
        EXPECT_EQ(hr, E_FAIL);
        EXPECT_EQ(id, 0);
        EXPECT_EQ(recid_count(), before);
        EXPECT_EQ(LinesWithCode("errlog.err", c.code), logged + 1);
    }
}

TEST_F(FolderRecIdTest, KeyConditionsOfTheJournalGiveTheRecordsBlob) {
    // Reading stops at the first part that cannot be understood and keeps what came before: REV=6
    // AND PARTNO='open still gives 6, while PARTNO='A AND REV=1 never closes its quote and gives
    // nothing. Field names are matched by case, the joining "and" is not. A doubled quote stands
    // for one.
    struct Case {
        const char* text;
        std::optional<std::string> partNo; // nullopt: a placeholder
        std::optional<double> rev;
    } cases[] = {
        {"PARTNO='O''A' AND REV=1", "O'A", 1},
        {"PARTNO='' AND REV=2", "", 2},
        {"PARTNO='A''' AND REV=2", "A'", 2},
        {"PARTNO='X AND Y' and REV=2", "X AND Y", 2},
        {" REV = -3.25 AND PARTNO = 'a b' ", "a b", -3.25},
        {"REV=4", std::nullopt, 4},
        {"PARTNO='A'", "A", std::nullopt},
        {"partno='A' AND REV=5", std::nullopt, 5},
        {"X=1 AND Y='b'", std::nullopt, std::nullopt},
        {"PARTNO 'A'", std::nullopt, std::nullopt},
        {"PARTNO", std::nullopt, std::nullopt},
        {"PARTNO=", std::nullopt, std::nullopt},
        {"PARTNO='A AND REV=1", std::nullopt, std::nullopt},
        {"REV=6 AND PARTNO='open", std::nullopt, 6},
        {"REV=7 OR PARTNO='B'", std::nullopt, 7},
        {"", std::nullopt, std::nullopt},
    };
    CComPtr<CVantrelFolder> folder = Folder(u"PARTS");
    ASSERT_TRUE(folder->IsReady());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecIdKeyHelper key;
        ASSERT_TRUE(folder->BuildSyncWhere(c.text, key));
        RecIdKeyHelper want;
        // Built in the order of the key, PARTNO then REV, whatever the order in the text; true as
        // second argument marks a placeholder.
        want.AppendString(c.partNo ? c.partNo->c_str() : "", !c.partNo);
        want.AppendDouble(c.rev.value_or(0.0), !c.rev);
        EXPECT_EQ(Blob(key), Blob(want));
        EXPECT_EQ(key.HasPresentValue(), c.partNo || c.rev);
    }

    // The record O'A, 1 is found under its id.
    LONG id = 0;
    ASSERT_EQ(Record(folder, {{u"PARTNO", T("O'A")}, {u"REV", N(1)}})->get_RecID(&id), S_OK);
    RecIdKeyHelper key;
    ASSERT_TRUE(folder->BuildSyncWhere("PARTNO='O''A' AND REV=1", key));
    EXPECT_EQ(Blob(key), KeyOf(id));
}

TEST_F(FolderRecIdTest, AKeyConditionNamingTheMiddleFieldSpansIt) {
    CComPtr<CVantrelFolder> folder = Folder(u"TRIPLE");
    ASSERT_TRUE(folder->IsReady());
    RecIdKeyHelper key;
    ASSERT_TRUE(folder->BuildSyncWhere("B='xy'", key));
    // Offsets count from behind the four header bytes: the placeholder for A takes bytes 0 and 1,
    // and B takes xy, a zero and one of fill, so it spans 2 up to but not including 6.
    EXPECT_EQ(key.SpanStart(), 2u);
    EXPECT_EQ(key.SpanEnd(), 6u);
    EXPECT_EQ(key.SpanState(), 2u);
    EXPECT_EQ(Blob(key), (Bytes{0x04, 0, 0, 0, 0, 0, 'x', 'y', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    RecIdKeyHelper wide;
    EXPECT_FALSE(Folder(u"WIDE33")->BuildSyncWhere("K1='a'", wide));
}

class FolderRecIdThreads : public FolderOnDatabase {};

TEST_F(FolderRecIdThreads, ReadersOnSeveralThreadsGetTheSameIds) {
    CComPtr<CVantrelFolder> folder = Folder(u"PARTS");
    ASSERT_TRUE(folder->IsReady());
    constexpr int kRows = 300;
    constexpr int kThreads = 4;
    // Sized before the threads start, and each thread writes only its own inner vector, so the
    // results need no lock.
    std::vector<std::vector<LONG>> ids(kThreads, std::vector<LONG>(kRows));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRows; ++i) {
                // Results are stored by row and not by turn, so the lists can be compared although
                // half the threads run backwards.
                const int row = t % 2 ? i : kRows - 1 - i; // half of them from the end
                folder->buildRecIDFromRow(TestRow({Text("P" + std::to_string(row)), Number(row)}),
                                          &ids[t][row]);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // 300 different ids, none of them 0, show that no row of the first thread failed or shared an
    // id; comparing the other lists with this one carries that over to them.
    const std::set<LONG> distinct(ids[0].begin(), ids[0].end());
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kRows));
    EXPECT_EQ(distinct.count(0), 0u);
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(ids[t], ids[0]) << "thread " << t;
}

} // namespace
