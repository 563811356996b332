// Transact-SQL that users write against the MS SQL personality: TOP in its forms, UPDATE and
// DELETE over joins, CHARINDEX, DATALENGTH, SUBSTRING, REPLACE, dates in the server's default
// language, key and UNIQUE columns and IDENTITY, each with the answer that MS SQL Server gives.
#include "server_test_support.h"
#include "support/refusing_trigger.h"

#include <gtest/gtest.h>

namespace {

using namespace servertest;

// Holds one open connection per test. Tables E and S exist only in tests that call Fill; the
// others create their own tables.
class MSSqlStatementsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        m_connection = Open();
    }

    // E: five rows in groups 1, 1, 2, 2, 3; S: the labels of groups 1 and 2.
    void Fill() {
        // The first call has nothing to drop. Later calls drop both tables first, so a test can
        // call this before each case and get the same rows back, whatever the last statement did.
        if (m_filled)
            Run(*m_connection, "DROP TABLE E; DROP TABLE S");
        m_filled = true;
        // The names mix upper and lower case so that sorting shows whether case counts: ignoring
        // it, the order is Alpha, beta, delta, Eps, Gamma. Group 3 has no label in S, which gives
        // the outer joins a row without a partner.
        Run(*m_connection, "CREATE TABLE E (ID int NOT NULL PRIMARY KEY, NAME varchar(20), "
                           "GRP int); CREATE TABLE S (GRP int, LABEL varchar(10)); "
                           "INSERT INTO E VALUES (1, 'Alpha', 1); INSERT INTO E VALUES (2, 'beta', "
                           "1); INSERT INTO E VALUES (3, 'Gamma', 2); INSERT INTO E VALUES (4, "
                           "'delta', 2); INSERT INTO E VALUES (5, 'Eps', 3); "
                           "INSERT INTO S VALUES (1, 'one'); INSERT INTO S VALUES (2, 'two')");
    }

    // The rows of E as "id:name:group" joined by blanks.
    std::string Rows() {
        return Joined(*m_connection, "SELECT ID, NAME, GRP FROM E ORDER BY ID", " ", ":");
    }

    std::unique_ptr<ServerConnection> m_connection;
    bool m_filled = false; // E and S were made
};

TEST_F(MSSqlStatementsTest, TopLimitsTheRowsOfAQuery) {
    Fill();
    struct Case {
        const char* statement;
        const char* answer;
    };
    // PERCENT is taken of the five rows and rounded up: 40 gives 2, and 50 gives 2.5, so 3. WITH
    // TIES then adds rows equal to the last one kept: 20 PERCENT is one row of group 1, and its
    // partner makes 2. With ORDER BY GRP, ID no two rows tie, so only one comes.
    const Case kCases[] = {
        {"SELECT TOP 2 ID FROM E ORDER BY ID DESC", "5,4"},
        {"SELECT TOP (3) ID FROM E ORDER BY NAME", "1,2,4"},
        {"SELECT DISTINCT TOP 2 GRP FROM E ORDER BY GRP", "1,2"},
        {"SELECT count(*) FROM (SELECT TOP 40 PERCENT ID FROM E)", "2"},
        {"SELECT count(*) FROM (SELECT TOP 50 PERCENT ID FROM E ORDER BY ID)", "3"},
        {"SELECT count(*) FROM (SELECT TOP (0) ID FROM E)", "0"},
        {"SELECT count(*) FROM E WHERE ID IN (SELECT TOP 2 ID FROM E WHERE GRP > 1 ORDER BY ID)",
         "2"},
        {"SELECT TOP 1 NAME FROM E WHERE GRP = 2 ORDER BY NAME DESC", "Gamma"},
        // WITH TIES: the rows tied with the last one by ORDER BY come too.
        {"SELECT TOP 1 WITH TIES ID FROM E ORDER BY GRP, ID", "1"},
        {"SELECT count(*) FROM (SELECT TOP 1 WITH TIES ID FROM E ORDER BY GRP)", "2"},
        {"SELECT count(*) FROM (SELECT TOP (2) WITH TIES ID FROM E ORDER BY GRP DESC)", "3"},
        {"SELECT count(*) FROM (SELECT TOP 1 WITH TIES NAME FROM E WHERE GRP > 1 ORDER BY GRP)",
         "2"},
        {"SELECT count(*) FROM (SELECT TOP 20 PERCENT WITH TIES ID FROM E ORDER BY GRP)", "2"},
        {"SELECT count(*) FROM (SELECT TOP 1 WITH TIES ID, GRP AS G FROM E ORDER BY G)", "2"},
        {"SELECT count(*) FROM (SELECT TOP 2 WITH TIES NAME, GRP FROM E ORDER BY 2 DESC)", "3"},
        {"SELECT count(*) FROM (SELECT TOP 1 WITH TIES GRP, count(*) AS N FROM E GROUP BY GRP "
         "ORDER BY count(*) DESC)",
         "2"},
        {"SELECT count(*) FROM E WHERE ID IN (SELECT TOP 1 WITH TIES ID FROM E ORDER BY GRP DESC)",
         "1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(Joined(*m_connection, c.statement), c.answer);
    }
}

TEST_F(MSSqlStatementsTest, UpdateAndDeleteTakeTopAndJoins) {
    struct Case {
        const char* statement;
        const char* rows;
    };
    // Each case pairs a statement with the whole of E afterwards, so a row changed by mistake
    // shows as well as one missed. The TOP cases have no ORDER BY; their expected rows are those
    // with the lowest ID. For PERCENT the base is the rows found, not the table: 40 percent of the
    // four rows with GRP < 3 is 1.6, so 2 go, and 10 percent of the four joined rows is 0.4, so 1
    // changes.
    const Case kCases[] = {
        {"UPDATE TOP (2) E SET GRP = 9 WHERE GRP < 3",
         "1:Alpha:9 2:beta:9 3:Gamma:2 4:delta:2 5:Eps:3"},
        {"DELETE TOP (1) FROM E WHERE GRP = 3", "1:Alpha:1 2:beta:1 3:Gamma:2 4:delta:2"},
        {"DELETE TOP (3) E", "4:delta:2 5:Eps:3"},
        {"UPDATE E SET NAME = S.LABEL FROM E INNER JOIN S ON E.GRP = S.GRP WHERE E.ID < 4",
         "1:one:1 2:one:1 3:two:2 4:delta:2 5:Eps:3"},
        {"UPDATE e SET e.NAME = s.LABEL + '!' FROM S s JOIN E AS e ON e.GRP = s.GRP",
         "1:one!:1 2:one!:1 3:two!:2 4:two!:2 5:Eps:3"},
        {"UPDATE E SET NAME = 'x' FROM E e, S WHERE e.GRP = S.GRP AND S.LABEL = 'two'",
         "1:Alpha:1 2:beta:1 3:x:2 4:x:2 5:Eps:3"},
        {"UPDATE E SET GRP = E.GRP + 10 FROM S WHERE E.GRP = S.GRP AND S.LABEL = 'ONE'",
         "1:Alpha:11 2:beta:11 3:Gamma:2 4:delta:2 5:Eps:3"},
        {"DELETE e FROM E e INNER JOIN S s ON e.GRP = s.GRP WHERE s.LABEL = 'two'",
         "1:Alpha:1 2:beta:1 5:Eps:3"},
        {"DELETE FROM E FROM E LEFT JOIN S ON E.GRP = S.GRP WHERE S.GRP IS NULL",
         "1:Alpha:1 2:beta:1 3:Gamma:2 4:delta:2"},
        // TOP n PERCENT: the percentage of the rows the statement finds, rounded up.
        {"DELETE TOP (40) PERCENT FROM E WHERE GRP < 3", "3:Gamma:2 4:delta:2 5:Eps:3"},
        {"UPDATE TOP (50) PERCENT E SET GRP = 0", "1:Alpha:0 2:beta:0 3:Gamma:0 4:delta:2 5:Eps:3"},
        {"UPDATE TOP (10) PERCENT E SET NAME = S.LABEL FROM E JOIN S ON E.GRP = S.GRP",
         "1:one:1 2:beta:1 3:Gamma:2 4:delta:2 5:Eps:3"},
        {"DELETE TOP (25) PERCENT e FROM E e JOIN S s ON e.GRP = s.GRP",
         "2:beta:1 3:Gamma:2 4:delta:2 5:Eps:3"},
        // An outer join of the updated table keeps its rows that nothing joins.
        {"UPDATE E SET NAME = ISNULL(S.LABEL, 'none') FROM E LEFT JOIN S ON E.GRP = S.GRP",
         "1:one:1 2:one:1 3:two:2 4:two:2 5:none:3"},
        {"UPDATE e SET GRP = 0 FROM S s RIGHT JOIN E e ON e.GRP = s.GRP WHERE s.GRP IS NULL",
         "1:Alpha:1 2:beta:1 3:Gamma:2 4:delta:2 5:Eps:0"},
        {"UPDATE E SET NAME = 'x' FROM S LEFT JOIN E ON E.GRP = S.GRP AND E.ID > 2",
         "1:Alpha:1 2:beta:1 3:x:2 4:x:2 5:Eps:3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        // E is rebuilt before each statement because the expected rows assume the original five,
        // and several cases delete or renumber them.
        Fill();
        Run(*m_connection, c.statement);
        EXPECT_EQ(Rows(), c.rows);
    }
}

TEST_F(MSSqlStatementsTest, WrongTopsAreRefusedWithNothingChanged) {
    Fill();
    // One snapshot serves all cases, since none may change E. Comparing after each statement names
    // the first one that does.
    const std::string before = Rows();
    struct Case {
        const char* statement;
        int native;
    };
    // 1014 answers a negative count or a percentage above 100, 1060 a count that is not whole, and
    // 1062 WITH TIES without ORDER BY. UPDATE and DELETE need parentheses around the count, so a
    // bare TOP 1 there is a syntax error, 102, though SELECT accepts it.
    const Case kCases[] = {
        {"SELECT TOP (-1) ID FROM E", 1014},
        {"SELECT TOP 101 PERCENT ID FROM E", 1014},
        {"SELECT TOP 2.5 ID FROM E", 1060},
        {"UPDATE TOP (-2) E SET GRP = 0", 1014},
        {"DELETE TOP 1 FROM E", 102},
        {"UPDATE TOP 1 E SET GRP = 0", 102},
        {"SELECT TOP 1 WITH TIES ID FROM E", 1062},
        {"DELETE TOP (101) PERCENT FROM E", 1014},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(FailureOf([&] { Single(*m_connection, c.statement); }).native(), c.native);
        EXPECT_EQ(Rows(), before);
    }
}

TEST_F(MSSqlStatementsTest, TextFunctionsAndDatesGiveTheServersValues) {
    // The same letters go into three column types to show that the declared type decides the byte
    // count: V gives 3, W gives 6 and the two-character C gives 4. The dates in D are stored from
    // two spellings, month name and month/day/year.
    Run(*m_connection, "CREATE TABLE T (V varchar(10), W nvarchar(10), C nchar(2)); "
                       "INSERT INTO T VALUES ('abc', N'abc', N'ab'); "
                       "CREATE TABLE D (ID int, AT datetime); "
                       "INSERT INTO D VALUES (1, 'Jan 1 2022'); "
                       "INSERT INTO D VALUES (2, '01/02/2021 11:30 PM')");
    struct Case {
        const char* statement;
        const char* answer;
    };
    // Positions count from 1. CHARINDEX from 4 skips the "ta" at 3 in 'Beta Delta' and finds the
    // one at 9; a negative start searches from the beginning. SUBSTRING counts its length from the
    // given start even before the text: -1 with length 3 covers positions -1, 0 and 1, leaving
    // "a". The brackets tell an empty text from NULL, since adding NULL would make the whole
    // result NULL.
    const Case kCases[] = {
        {"SELECT CHARINDEX('ta', 'Beta Delta')", "3"},
        {"SELECT CHARINDEX('TA', 'Beta Delta', 4)", "9"},
        {"SELECT CHARINDEX('ü', 'MÜLLER', -5)", "2"},
        {"SELECT CHARINDEX('x', 'abc')", "0"},
        {"SELECT CHARINDEX('', 'abc')", "0"},
        {"SELECT CHARINDEX(NULL, 'abc')", "(null)"},
        {"SELECT DATALENGTH('abc  ')", "5"},
        {"SELECT DATALENGTH('Grüße')", "5"},
        {"SELECT DATALENGTH(7)", "4"},
        {"SELECT DATALENGTH(NULL)", "(null)"},
        // A national text takes two bytes a character, by its declared type.
        {"SELECT DATALENGTH(N'Grüße')", "10"},
        {"SELECT DATALENGTH(CAST('abc' AS nvarchar(5)))", "6"},
        {"SELECT DATALENGTH(CONVERT(nchar(3), 'abc'))", "6"},
        {"SELECT DATALENGTH(V) FROM T", "3"},
        {"SELECT DATALENGTH(W) FROM T", "6"},
        {"SELECT DATALENGTH(t.C) FROM T t", "4"},
        {"SELECT sum(DATALENGTH(V) + DATALENGTH(W)) FROM T WHERE V = 'abc'", "9"},
        {"SELECT SUBSTRING('abcdef', -1, 3)", "a"},
        {"SELECT SUBSTRING('abcdef', 0, 3)", "ab"},
        {"SELECT SUBSTRING('Grüße', 3, 2)", "üß"},
        {"SELECT '[' + SUBSTRING('abc', 5, 2) + ']'", "[]"},
        {"SELECT '[' + SUBSTRING('abc', -5, 2) + ']'", "[]"},
        {"SELECT REPLACE('Abc abc ABC', 'b', 'x')", "Axc axc AxC"},
        {"SELECT REPLACE('Ärger ärger', 'ä', 'ae')", "aerger aerger"},
        {"SELECT REPLACE('abc', '', 'x')", "abc"},
        {"SELECT cast('Jan 1 2022' as datetime)", "2022-01-01 00:00:00"},
        {"SELECT cast('March 15, 2023 10:20' as datetime)", "2023-03-15 10:20:00"},
        {"SELECT cast('01/02/2021' as datetime)", "2021-01-02 00:00:00"},
        {"SELECT cast('May  7 2024  9:05AM' as datetime)", "2024-05-07 09:05:00"},
        {"SELECT cast('12/31/2021 12:10PM' as datetime)", "2021-12-31 12:10:00"},
        {"SELECT AT FROM D WHERE ID = 2", "2021-01-02 23:30:00"},
        {"SELECT ID FROM D WHERE AT = '2022-01-01'", "1"},
        {"SELECT ID FROM D WHERE AT > 'Dec 31 2021'", "1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(Single(*m_connection, c.statement), c.answer);
    }
    EXPECT_EQ(FailureOf([&] { Single(*m_connection, "SELECT SUBSTRING('abc', 1, -1)"); }).native(),
              536);
    // Whole division by 10 turns both 241 and 242 into 24, so either number passes for each wrong
    // date; the test does not fix which one belongs to which text.
    for (const char* wrong : {"13/01/2021", "Jan 32 2022", "Foo 1 2022", "1/1/2021 13:00 PM"}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(FailureOf([&] {
                      Single(*m_connection,
                             std::string("SELECT cast('") + wrong + "' as datetime)");
                  }).native() /
                      10,
                  24); // 241 no time, 242 out of range
    }
}

// A key column holds no NULL and gets no key it was not given, whether it says NOT NULL or not.
TEST_F(MSSqlStatementsTest, KeyColumnsRefuseNullAndUniqueColumnsHoldOne) {
    // K1 and K2 differ only in int against integer. SQLite takes a column declared INTEGER PRIMARY
    // KEY as its row id and fills in a number for a NULL, so that spelling needs its own cases. K2
    // starts with a row so that the UPDATE to NULL has something to hit.
    Run(*m_connection, "CREATE TABLE K1 (ID int PRIMARY KEY, N int); "
                       "CREATE TABLE K2 (ID integer PRIMARY KEY, N int); "
                       "CREATE TABLE K3 (A int, B varchar(5), N int, CONSTRAINT PK_K3 PRIMARY KEY "
                       "(A, B)); INSERT INTO K2 VALUES (7, 1)");
    // The K3 cases leave out one part of the two-column key at a time, as either part alone must
    // refuse NULL.
    for (const char* statement :
         {"INSERT INTO K1 (N) VALUES (1)", "INSERT INTO K1 VALUES (NULL, 1)",
          "INSERT INTO K2 (N) VALUES (1)", "INSERT INTO K2 VALUES (NULL, 2)",
          "UPDATE K2 SET ID = NULL", "INSERT INTO K3 (A, N) VALUES (1, 1)",
          "INSERT INTO K3 (B, N) VALUES ('b', 1)"}) {
        SCOPED_TRACE(statement);
        EXPECT_EQ(FailureOf([&] { Run(*m_connection, statement); }).native(), 515);
    }
    // A UNIQUE constraint holds one NULL, as one value.
    Run(*m_connection,
        "CREATE TABLE U (ID int, CODE varchar(5) UNIQUE, A int, B int, "
        "CONSTRAINT UQ_AB UNIQUE (A, B)); INSERT INTO U VALUES (1, NULL, 1, NULL); "
        "INSERT INTO U VALUES (2, 'x', NULL, NULL); INSERT INTO U VALUES (3, 'y', 2, "
        "NULL)");
    // Each statement repeats a value already held: NULL in CODE from row 1, 'X ' equal to 'x' with
    // case and trailing blank ignored, the pair (1, NULL) from row 1 and (NULL, NULL) from row 2.
    // The UPDATE would give row 3 the NULL that row 1 has.
    for (const char* statement :
         {"INSERT INTO U VALUES (4, NULL, 5, 5)", "INSERT INTO U VALUES (4, 'X ', 5, 5)",
          "INSERT INTO U VALUES (4, 'z', 1, NULL)", "INSERT INTO U VALUES (4, 'z', NULL, NULL)",
          "UPDATE U SET CODE = NULL WHERE ID = 3"}) {
        SCOPED_TRACE(statement);
        EXPECT_EQ(FailureOf([&] { Run(*m_connection, statement); }).native(), 2627);
    }
    // The pair (NULL, 1) differs from (NULL, NULL) in B, so one NULL in a pair does not make it a
    // duplicate.
    Run(*m_connection, "INSERT INTO U VALUES (4, 'z', NULL, 1)");
    EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM U WHERE CODE IS NULL"), "1");
    // So does an index made by CREATE UNIQUE INDEX, until it is dropped.
    Run(*m_connection, "CREATE TABLE UI (ID int, C varchar(5), D int); "
                       "CREATE UNIQUE INDEX UI_C ON UI (C); "
                       "CREATE UNIQUE NONCLUSTERED INDEX UI_D ON dbo.UI (D DESC); "
                       "INSERT INTO UI VALUES (1, NULL, NULL); INSERT INTO UI VALUES (2, 'a', 2)");
    // A unique index refuses duplicates with 2601, where the constraint above gave 2627. Cases hit
    // UI_C and UI_D separately, so both indexes must be enforced.
    for (const char* statement :
         {"INSERT INTO UI VALUES (3, NULL, 3)", "INSERT INTO UI VALUES (3, 'A', 3)",
          "UPDATE UI SET C = NULL WHERE ID = 2", "INSERT INTO UI VALUES (3, 'c', NULL)"}) {
        SCOPED_TRACE(statement);
        EXPECT_EQ(FailureOf([&] { Run(*m_connection, statement); }).native(), 2601);
    }
    // One DROP INDEX uses both forms, table.index and index ON table. The row that follows repeats
    // NULL in both columns, so it goes in only if both indexes are gone.
    Run(*m_connection, "DROP INDEX UI.UI_C, UI_D ON UI; INSERT INTO UI VALUES (3, NULL, NULL)");
    EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM UI WHERE C IS NULL AND D IS NULL"), "2");
    // The refused statements must have left nothing behind: K1 and K3 are still empty, and K2
    // keeps its one key, 7, despite the refused UPDATE.
    EXPECT_EQ(Single(*m_connection, "SELECT count(*) FROM K1") + ":" +
                  Joined(*m_connection, "SELECT ID FROM K2") + ":" +
                  Single(*m_connection, "SELECT count(*) FROM K3"),
              "0:7:0");
}

// An IDENTITY column numbers the rows inserted without a value from its seed by its increment,
// in every session, and refuses a value of its own unless IDENTITY_INSERT is ON.
TEST_F(MSSqlStatementsTest, IdentityColumnsNumberTheirRows) {
    Run(*m_connection, "CREATE TABLE I (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, N varchar(5)); "
                       "CREATE TABLE J (ID int IDENTITY(100, 10), N int)");
    // Before any insert the session has no last identity, so the answer is NULL, while
    // IDENT_CURRENT already gives the seed of the empty table.
    EXPECT_EQ(Single(*m_connection, "SELECT @@IDENTITY"), "(null)");
    EXPECT_EQ(Single(*m_connection, "SELECT IDENT_CURRENT('I')"), "1");
    Run(*m_connection, "INSERT INTO I (N) VALUES ('a')");
    Run(*m_connection, "INSERT INTO I (N) VALUES ('b')");
    EXPECT_EQ(Single(*m_connection, "SELECT SCOPE_IDENTITY()"), "2");
    Run(*m_connection, "INSERT INTO J (N) VALUES (1)");
    Run(*m_connection, "INSERT INTO J (N) SELECT ID FROM I");
    EXPECT_EQ(Single(*m_connection, "SELECT @@IDENTITY"), "120");
    EXPECT_EQ(Joined(*m_connection, "SELECT ID, N FROM J ORDER BY ID", " "), "100=1 110=1 120=2");
    struct Case {
        const char* statement;
        int native;
    };
    // 544 answers a value given for an identity column while IDENTITY_INSERT is off, 8102 an
    // update of such a column, and 8106 the option set for a table that has none.
    const Case kCases[] = {
        {"INSERT INTO I (ID, N) VALUES (7, 'x')", 544},
        {"UPDATE I SET ID = 9 WHERE N = 'a'", 8102},
        {"SET IDENTITY_INSERT V ON", 8106},
    };
    Run(*m_connection, "CREATE TABLE V (N int)");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(FailureOf([&] { Run(*m_connection, c.statement); }).native(), c.native);
    }
    Run(*m_connection, "SET IDENTITY_INSERT I ON");
    EXPECT_EQ(FailureOf([&] { Run(*m_connection, "SET IDENTITY_INSERT J ON"); }).native(), 8107);
    // A given value above the counter moves it on: after 7 the next row, 'c', gets 8 and not 3.
    Run(*m_connection, "INSERT INTO I (ID, N) VALUES (7, 'x')");
    Run(*m_connection, "SET IDENTITY_INSERT dbo.I OFF");
    Run(*m_connection, "INSERT INTO I (N) VALUES ('c')");
    // Another session continues the numbers; its @@IDENTITY is its own.
    auto other = Open();
    EXPECT_EQ(Single(*other, "SELECT @@IDENTITY"), "(null)");
    Run(*other, "INSERT INTO I (N) VALUES ('d')");
    // The other session's insert took 9. @@IDENTITY here stays at this session's own 8, while
    // IDENT_CURRENT follows the table across sessions.
    EXPECT_EQ(Single(*m_connection, "SELECT @@IDENTITY"), "8");
    EXPECT_EQ(Single(*m_connection, "SELECT IDENT_CURRENT('I')"), "9");
    EXPECT_EQ(Joined(*m_connection, "SELECT ID, N FROM I ORDER BY ID", " "), "1=a 2=b 7=x 8=c 9=d");
}

// The database keeps each identity value handed out as the floor of the next, so that a
// database whose counters file is lost never hands out a value it gave before; a value the
// database cannot keep so fails the insert rather than be used.
TEST_F(MSSqlStatementsTest, AnIdentityValueIsKeptAsTheFloorOfTheNextOrNotHandedOut) {
    Run(*m_connection, "CREATE TABLE F (ID int IDENTITY(1,1), N int)");
    Run(*m_connection, "INSERT INTO F (N) VALUES (1)");
    Run(*m_connection, "INSERT INTO F (N) VALUES (2)");
    // With the rows gone, the next value cannot be worked out from the highest ID left in the
    // table.
    Run(*m_connection, "DELETE FROM F");
    m_connection.reset();
    // The connection is closed first and opened anew afterwards, so the count has to come from the
    // database itself. The assertion also proves that the file was there to lose; without it the
    // test could pass with the counters intact.
    ASSERT_TRUE(std::filesystem::remove(m_dir.file("srv/SALES.db-counters")));
    m_connection = Open();
    Run(*m_connection, "INSERT INTO F (N) VALUES (3)");
    EXPECT_EQ(Joined(*m_connection, "SELECT ID FROM F"), "3");

    // The trigger refuses updates of vtl_identity, the table that keeps the floor, so the next
    // value cannot be recorded.
    ASSERT_EQ(testsupport::MakeRefusingTrigger(m_dir.file("srv/SALES.db"), "refuse",
                                               "BEFORE UPDATE ON vtl_identity"),
              SQLITE_OK);
    m_connection = Open();
    // The error number is not compared; what counts is the query after it, which must find only
    // the row with 3.
    FailureOf([&] { Run(*m_connection, "INSERT INTO F (N) VALUES (4)"); });
    EXPECT_EQ(Joined(*m_connection, "SELECT ID FROM F"), "3");
}

// The server never hands an identity value out twice: a rolled-back insert's value is gone, in
// every session, and IDENT_CURRENT counts it; a table made anew starts at its seed again.
TEST_F(MSSqlStatementsTest, RolledBackIdentityValuesAreNotHandedOutAgain) {
    Run(*m_connection, "CREATE TABLE R (ID int IDENTITY(1,1), N int)");
    auto other = Open();
    // Returns the identity the insert received, asked on the same connection because
    // SCOPE_IDENTITY belongs to the session. The number n goes into N, so the final listing shows
    // which insert made each row.
    const auto insert = [](ServerConnection& connection, int n) {
        Run(connection, "INSERT INTO R (N) VALUES (" + std::to_string(n) + ")");
        return Single(connection, "SELECT SCOPE_IDENTITY()");
    };
    // The rollback is tried through the connection's own methods here and as SQL text further
    // down; values must be lost the same way by both.
    m_connection->BeginTransaction();
    EXPECT_EQ(insert(*m_connection, 1), "1");
    EXPECT_EQ(insert(*m_connection, 2), "2");
    m_connection->RollbackTransaction();
    EXPECT_EQ(Single(*other, "SELECT IDENT_CURRENT('R')"), "2");
    EXPECT_EQ(insert(*other, 3), "3");
    Run(*m_connection, "BEGIN TRANSACTION");
    EXPECT_EQ(insert(*m_connection, 4), "4");
    Run(*m_connection, "ROLLBACK");
    EXPECT_EQ(insert(*other, 5), "5");
    EXPECT_EQ(insert(*m_connection, 6), "6");
    // The gaps at 1, 2 and 4 are the values of the rolled-back inserts.
    EXPECT_EQ(Joined(*m_connection, "SELECT ID, N FROM R ORDER BY ID", " "), "3=3 5=5 6=6");
    Run(*m_connection, "DROP TABLE R; CREATE TABLE R (ID int IDENTITY(10,5), N int)");
    // The insert runs in the session that did not remake the table, so a count remembered there
    // from the old R would show as something other than the new seed, 10.
    EXPECT_EQ(insert(*other, 7), "10");
}

} // namespace
