#include "ado_test_support.h"
#include "platform/ado/bulk_command.h"
#include "platform/ado/unicode_text.h"
#include "platform/dbserver/session_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace adotest;

constexpr int kRows = 100;

// A database with table T of kRows rows (ID 1..kRows; every tenth NAME and PRICE null) and a
// session on it, under either personality.
class BulkCommandTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        m_connection = Open(m_db.ConnectString());
        Run("CREATE TABLE T (ID INT PRIMARY KEY, NAME VARCHAR(20), PRICE DECIMAL(10,2), "
            "RATE FLOAT, WIDE NVARCHAR(30), MADE DATETIME, NOTE TEXT)");
        for (int id = 1; id <= kRows; ++id) {
            const std::string n = std::to_string(id);
            const bool nulls = id % 10 == 0;
            Run("INSERT INTO T VALUES (" + n + ", " + (nulls ? "NULL" : "'N" + n + "'") + ", " +
                (nulls ? "NULL" : n + ".25") + ", " + n + ".5, 'W" + n +
                "', '2026-12-14 10:00:00', 'note " + n + "')");
        }
        const std::u16string init = platform::ado::Utf8ToWide(m_db.ConnectString());
        ASSERT_EQ(m_source.OpenFromInitializationString(init.c_str()), S_OK);
        ASSERT_EQ(m_session.Open(m_source), S_OK);
    }

    void Run(const std::string& statement) {
        m_connection->Execute(B(statement), nullptr, adCmdText);
    }

    // Binds every column as text except those given as other types.
    static void BindAll(CBulkCommand& command, std::vector<std::pair<DBORDINAL, DBTYPE>> types,
                        DBLENGTH text_bytes = 0) {
        std::vector<DBCOLUMNINFO> columns;
        ASSERT_EQ(command.GetColumnInfo(columns), S_OK);
        for (DBCOLUMNINFO& column : columns) {
            column.wType = DBTYPE_STR;
            column.ulColumnSize = text_bytes;
        }
        for (const auto& [ordinal, type] : types)
            columns[ordinal - 1].wType = type;
        ASSERT_EQ(command.CreateAccessor(columns), S_OK);
    }

    // The IDs of the rows still to read, read as doubles from column 1.
    static std::vector<int> ReadIds(CBulkCommand& command) {
        std::vector<int> ids;
        HRESULT hr;
        while ((hr = command.MoveNext()) == S_OK)
            ids.push_back(static_cast<int>(command.GetDouble(1)));
        EXPECT_EQ(hr, DB_S_ENDOFROWSET);
        EXPECT_EQ(command.MoveNext(), DB_S_ENDOFROWSET);
        return ids;
    }

    static std::vector<int> Range(int from, int to) {
        std::vector<int> ids;
        for (int id = from; id <= to; ++id)
            ids.push_back(id);
        return ids;
    }

    testsupport::TestDatabase m_db{GetParam()};
    _ConnectionPtr m_connection;
    CDataSource m_source;
    CSession m_session;
};

TEST_P(BulkCommandTest, DescribesItsColumnsAndFindsThemByName) {
    CBulkCommand command;
    ASSERT_EQ(command.Open(m_session, "SELECT ID, NAME, PRICE, RATE, WIDE, MADE, NOTE, "
                                      "(SELECT COUNT(*) FROM T) AS TOTAL FROM T"),
              S_OK);
    struct Case {
        const char* name;
        DBTYPE type;
        DBLENGTH size;
        BYTE precision;
        BYTE scale;
    };
    const Case kCases[] = {
        {"ID", DBTYPE_I4, 4, 10, 255},
        {"NAME", DBTYPE_STR, 20, 255, 255},
        {"PRICE", DBTYPE_NUMERIC, 19, 10, 2},
        {"RATE", DBTYPE_R8, 8, 15, 255},
        {"WIDE", DBTYPE_WSTR, 30, 255, 255},
        {"MADE", DBTYPE_DBTIMESTAMP, 16, 23, 3},
        {"NOTE", DBTYPE_STR, 2147483647, 255, 255},
        {"TOTAL", DBTYPE_I4, 4, 10, 255},
    };
    std::vector<DBCOLUMNINFO> columns;
    ASSERT_EQ(command.GetColumnInfo(columns), S_OK);
    ASSERT_EQ(columns.size(), std::size(kCases));
    EXPECT_EQ(command.GetColumnCount(), std::size(kCases));
    for (size_t i = 0; i < columns.size(); ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(columns[i].name, c.name);
        EXPECT_EQ(columns[i].iOrdinal, i + 1);
        EXPECT_EQ(columns[i].wType, c.type);
        EXPECT_EQ(columns[i].ulColumnSize, c.size);
        EXPECT_EQ(columns[i].bPrecision, c.precision);
        EXPECT_EQ(columns[i].bScale, c.scale);
    }
    DBORDINAL ordinal = 0;
    EXPECT_TRUE(command.GetOrdinal("price", &ordinal));
    EXPECT_EQ(ordinal, 3u);
    EXPECT_TRUE(command.GetOrdinal("Total", &ordinal));
    EXPECT_EQ(ordinal, 8u);
    EXPECT_FALSE(command.GetOrdinal("PRIC", &ordinal));
    EXPECT_FALSE(command.GetOrdinal(nullptr, &ordinal));
}

TEST_P(BulkCommandTest, ReadsEveryRowAcrossBlocksWithTheBoundTypes) {
    CBulkCommand command;
    command.SetRows(37);
    ASSERT_EQ(command.Open(m_session, "SELECT ID, NAME, PRICE, MADE, NOTE, (SELECT COUNT(*) FROM "
                                      "T) FROM T ORDER BY ID"),
              S_OK);
    std::vector<DBCOLUMNINFO> columns;
    ASSERT_EQ(command.GetColumnInfo(columns), S_OK);
    const DBTYPE kTypes[] = {DBTYPE_R8,          DBTYPE_STR, DBTYPE_R8,
                             DBTYPE_DBTIMESTAMP, DBTYPE_STR, DBTYPE_UI8};
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i].wType = kTypes[i];
    columns[4].ulColumnSize = 7; // "note " and one digit
    columns[2].bScale = 2;
    ASSERT_EQ(command.CreateAccessor(columns), S_OK);
    EXPECT_EQ(command.GetColumnType(4), DBTYPE_DBTIMESTAMP);
    EXPECT_EQ(command.GetColumnScale(3), 2);
    EXPECT_EQ(command.GetColumnType(7), DBTYPE_EMPTY);

    int id = 0;
    while (command.MoveNext() == S_OK) {
        ++id;
        SCOPED_TRACE(id);
        const std::string n = std::to_string(id);
        const bool nulls = id % 10 == 0;
        DBSTATUS status = 99;
        EXPECT_EQ(command.GetDouble(1), id);
        ASSERT_TRUE(command.GetStatus(2, &status));
        EXPECT_EQ(status, nulls ? DBSTATUS_S_ISNULL : DBSTATUS_S_OK);
        EXPECT_STREQ(command.GetText(2), nulls ? "" : ("N" + n).c_str());
        EXPECT_EQ(command.GetDouble(3), nulls ? 0 : id + 0.25);
        EXPECT_EQ(command.GetTimestamp(4).hour, 10);
        ASSERT_TRUE(command.GetStatus(5, &status));
        EXPECT_EQ(status, id < 10 ? DBSTATUS_S_OK : DBSTATUS_S_TRUNCATED);
        EXPECT_STREQ(command.GetText(5), ("note " + n).substr(0, 6).c_str());
        EXPECT_EQ(command.GetUI8(6), static_cast<ULONGLONG>(kRows));
        // A getter of another type than the bound one reads nothing.
        EXPECT_STREQ(command.GetText(1), "");
        EXPECT_EQ(command.GetUI8(1), 0u);
        EXPECT_FALSE(command.GetStatus(7, &status));
    }
    EXPECT_EQ(id, kRows);
    EXPECT_EQ(command.MoveNext(), DB_S_ENDOFROWSET);
    DBSTATUS status = 0;
    EXPECT_FALSE(command.GetStatus(1, &status)); // no current row after the end
}

TEST_P(BulkCommandTest, ReadsOneSnapshotWhateverOtherConnectionsWriteOrRollBack) {
    CBulkCommand command;
    command.SetRows(37);
    ASSERT_EQ(command.Open(m_session, "SELECT ID, NAME FROM T ORDER BY ID"), S_OK);
    BindAll(command, {{1, DBTYPE_R8}});
    for (int id = 1; id <= 10; ++id) {
        ASSERT_EQ(command.MoveNext(), S_OK);
        ASSERT_EQ(command.GetDouble(1), id);
    }
    // On another connection of the same login: a change rolled back, then changes committed.
    m_connection->BeginTrans();
    Run("DELETE FROM T");
    m_connection->RollbackTrans();
    Run("DELETE FROM T WHERE ID = 50");
    Run("UPDATE T SET NAME = 'changed' WHERE ID = 61");
    Run("INSERT INTO T (ID, NAME) VALUES (500, 'new')");
    m_connection->BeginTrans();
    Run("DELETE FROM T WHERE ID > 20");
    m_connection->RollbackTrans();

    std::vector<int> ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    HRESULT hr;
    while ((hr = command.MoveNext()) == S_OK) {
        ids.push_back(static_cast<int>(command.GetDouble(1)));
        if (ids.back() == 61) {
            EXPECT_STREQ(command.GetText(2), "N61");
        }
    }
    EXPECT_EQ(hr, DB_S_ENDOFROWSET);
    EXPECT_EQ(ids, Range(1, kRows));

    // A command opened now reads the committed state.
    ASSERT_EQ(command.Open(m_session, "SELECT ID FROM T WHERE ID IN (49, 50, 500) ORDER BY ID"),
              S_OK);
    BindAll(command, {{1, DBTYPE_R8}});
    EXPECT_EQ(ReadIds(command), (std::vector<int>{49, 500}));
}

// The count of the rows is taken in the snapshot the rows come from, whatever other connections
// commit meanwhile; once every row has been fetched it is the rows fetched, asked of nobody.
TEST_P(BulkCommandTest, CountsItsRowsInItsOwnSnapshot) {
    CBulkCommand command;
    command.SetRows(37);
    ULONGLONG rows = 0;
    EXPECT_EQ(command.CountRows("SELECT COUNT(*) FROM T", &rows), E_UNEXPECTED);
    ASSERT_EQ(command.Open(m_session, "SELECT ID FROM T WHERE ID > 5 ORDER BY ID"), S_OK);
    BindAll(command, {{1, DBTYPE_R8}});
    Run("DELETE FROM T WHERE ID > 90");
    Run("INSERT INTO T (ID, NAME) VALUES (500, 'new')");
    const char* count = "SELECT COUNT(*) FROM T WHERE ID > 5";
    ASSERT_EQ(command.CountRows(count, &rows), S_OK);
    EXPECT_EQ(rows, 95u);
    for (int id = 6; id <= 50; ++id)
        ASSERT_EQ(command.MoveNext(), S_OK);
    ASSERT_EQ(command.CountRows(count, &rows), S_OK);
    EXPECT_EQ(rows, 95u);
    EXPECT_NE(command.CountRows("SELECT COUNT(*) FROM NOSUCH", &rows), S_OK);
    EXPECT_EQ(ReadIds(command), Range(51, kRows)); // the failed count left the query alone
    ASSERT_EQ(command.CountRows("SELECT COUNT(*) FROM NOSUCH", &rows), S_OK);
    EXPECT_EQ(rows, 95u);
}

TEST_P(BulkCommandTest, ReadOnAnotherThreadHoldingItsConnectionUntilClosed) {
    const std::string& file = m_db.setup().database_file;
    auto live = [&file] { return platform::dbserver::LiveSessions(file).size(); };
    const size_t before = live();
    CBulkCommand command;
    command.SetRows(37);
    ASSERT_EQ(command.Open(m_session, "SELECT ID FROM T ORDER BY ID"), S_OK);
    EXPECT_EQ(live(), before + 1); // a connection of its own, not the session's
    BindAll(command, {{1, DBTYPE_R8}});
    // The session and its data source end; the command reads on.
    m_session.Close();
    m_source.Close();
    EXPECT_EQ(live(), before);
    std::vector<int> ids;
    size_t while_reading = 0;
    std::thread reader([&] {
        ids = ReadIds(command);
        while_reading = live();
        command.Close();
    });
    reader.join();
    EXPECT_EQ(ids, Range(1, kRows));
    EXPECT_EQ(while_reading, before);
    EXPECT_EQ(live(), before - 1);
}

TEST_P(BulkCommandTest, FailuresAnswerAndKeepAnswering) {
    CBulkCommand command;
    CSession closed;
    EXPECT_EQ(command.Open(closed, "SELECT ID FROM T"), E_FAIL);
    EXPECT_FALSE(command.IsOpen());
    const HRESULT refused = command.Open(m_session, "SELECT NOSUCH FROM T");
    EXPECT_TRUE(FAILED(refused));
    CComPtr<IErrorInfo> info;
    EXPECT_EQ(GetErrorInfo(0, &info), S_OK);
    EXPECT_FALSE(command.IsOpen());
    EXPECT_EQ(command.MoveNext(), E_UNEXPECTED);
    std::vector<DBCOLUMNINFO> columns;
    EXPECT_EQ(command.GetColumnInfo(columns), E_UNEXPECTED);

    // A row that the server cannot read ends the rows: those before it come, then its error at
    // every move.
    command.SetRows(37);
    const std::string failing = GetParam() ? "MOD(WIDE, 2)" : "CONVERT(INT, WIDE)";
    ASSERT_EQ(command.Open(m_session, ("SELECT ID, CASE WHEN ID < 50 THEN 1 ELSE " + failing +
                                       " END FROM T ORDER BY ID")
                                          .c_str()),
              S_OK);
    EXPECT_EQ(command.MoveNext(), E_UNEXPECTED); // no accessor yet
    ASSERT_EQ(command.GetColumnInfo(columns), S_OK);
    for (DBCOLUMNINFO& column : columns)
        column.wType = DBTYPE_R8;
    std::vector<DBCOLUMNINFO> wrong = columns;
    wrong[1].wType = DBTYPE_I4;
    EXPECT_EQ(command.CreateAccessor(wrong), DB_E_BADBINDINFO);
    wrong.pop_back();
    EXPECT_EQ(command.CreateAccessor(wrong), DB_E_BADBINDINFO);
    ASSERT_EQ(command.CreateAccessor(columns), S_OK);
    int read = 0;
    HRESULT hr;
    while ((hr = command.MoveNext()) == S_OK)
        ++read;
    EXPECT_EQ(read, 49);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(command.MoveNext(), hr);
    DBSTATUS status = 0;
    EXPECT_FALSE(command.GetStatus(1, &status));
    command.Close();
    EXPECT_EQ(command.MoveNext(), E_UNEXPECTED);
}

INSTANTIATE_TEST_SUITE_P(Personalities, BulkCommandTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
