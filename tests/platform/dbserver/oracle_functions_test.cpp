// The Oracle personality's functions and fragments as the dialect splices them into real
// queries (SYSDATE and date arithmetic, TO_DATE, TRUNC, NVL, LENGTH, MOD, bitand, CHR, ||, LIKE
// with its escape, code page 1252 letters, RPAD, INITCAP, TRANSLATE, LAST_DAY, MONTHS_BETWEEN,
// NEXT_DAY, EXTRACT, ROUND of a date, DELETE without FROM, (+) joins), and its functions called
// through refreshed parameters.
#include "oracle_test_support.h"

#include <ctime>

namespace {

using namespace oracletest;

// The test's UTF-8 text as the 8-bit text the clients send.
std::string U(const std::string& utf8) {
    // A letter such as ü takes two bytes in UTF-8 but one in the 8-bit text. ASCII does not
    // change, so whole statements can be passed through here.
    return platform::com::Utf8ToAnsi(utf8);
}

// Provides the table E, whose four rows are chosen so that each condition in the tests picks out a
// known set of IDs.
class OracleFunctionsTest : public OracleTest {
protected:
    void SetUp() override {
        OracleTest::SetUp();
        m_connection = Connect();
        Run(m_connection, "CREATE TABLE E (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(40), "
                          "RIGHTS NUMBER(10), CHANGED DATE)");
        // Row 1 is dated today at midnight and row 2 yesterday at midnight, so both equal a
        // truncated date. Rows 3 and 4 keep a time of day. The rights 128, 4, 132 and 0 cover
        // either bit, both and neither, and row 3 has no name.
        Run(m_connection, U("INSERT INTO E VALUES (1, 'Müller_a', 128, TRUNC(SYSDATE,'DD'))"));
        Run(m_connection, U("INSERT INTO E VALUES (2, 'MÜLLER''s', 4, TRUNC(SYSDATE-1,'DD'))"));
        Run(m_connection, "INSERT INTO E VALUES (3, NULL, 132, SYSDATE-3)");
        Run(m_connection, "INSERT INTO E VALUES (4, 'axb', 0, SYSDATE)");
    }

    // Returns the IDs of the rows that a condition selects, in ascending order, so expected lists
    // must be ascending too. The condition may use the alias e or bare column names, and may hold
    // umlauts, since the whole statement is converted.
    std::vector<std::string> Ids(const std::string& where) {
        return Column(m_connection, U("SELECT e.ID FROM E e WHERE " + where + " ORDER BY e.ID"));
    }

    _ConnectionPtr m_connection;
};

TEST_F(OracleFunctionsTest, FragmentsSelectTheRightRows) {
    struct Case {
        const char* where;
        std::vector<std::string> ids;
    };
    // MOD(132, 256) is 132, so rows 1 and 3 reach 128. The escaped underscore in '%r|_a' matches
    // only a real underscore, whereas in 'a_b' it stands for one character and finds axb. LIKE
    // respects case, so 'm%' finds nothing. Row 2 is over one day old but under two, so only row 3
    // passes the two-day test. In the last case the inner ORDER BY acts before ROWNUM, which gives
    // the two highest IDs.
    const Case kCases[] = {
        {"(MOD(e.RIGHTS, 256 ) >= 128) ", {"1", "3"}},
        {"(MOD(e.RIGHTS, 2 ) >= 1) ", {}},
        {"bitand(RIGHTS,4) = 4", {"2", "3"}},
        {"NVL(e.NAME, 'none') = 'none'", {"3"}},
        {"LENGTH(e.NAME) = 3", {"4"}},
        {"TRUNC(e.CHANGED, 'DD') = TRUNC(SYSDATE,'DD')", {"1", "4"}},
        {"e.CHANGED = TRUNC(SYSDATE,'DD')", {"1"}},
        {"e.CHANGED = TRUNC(SYSDATE-1,'DD')", {"2"}},
        {"LOWER(e.NAME) LIKE LOWER('%r|_a') ESCAPE '|'", {"1"}},
        {"LOWER(e.NAME) LIKE LOWER('%r''s') ESCAPE '|'", {"2"}},
        {"LOWER(e.NAME) LIKE LOWER('%ü%') ESCAPE '|'", {"1", "2"}},
        {"UPPER(e.NAME) = 'MÜLLER_A'", {"1"}},
        {"e.NAME LIKE 'm%'", {}},
        {"e.NAME LIKE 'a_b'", {"4"}},
        {"e.NAME || '-' || e.ID = 'axb-4'", {"4"}},
        {"(SYSDATE - e.CHANGED) * 1440 > 60 * 24 * 2", {"3"}},
        {"e.CHANGED BETWEEN SYSDATE - 1 AND SYSDATE", {"1", "4"}},
        {"e.CHANGED < SYSDATE - 1", {"2", "3"}},
        {"e.ID IN (SELECT ID FROM E WHERE ROWNUM < 3)", {"1", "2"}},
        {"e.ID = (SELECT ID FROM E WHERE NAME IS NOT NULL AND ROWNUM = 1)", {"1"}},
        {"e.ID IN (SELECT ID FROM (SELECT ID FROM E ORDER BY ID DESC) WHERE ROWNUM <= 2)",
         {"3", "4"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(Ids(c.where), c.ids);
    }
}

TEST_F(OracleFunctionsTest, DatesAndTextsAsOracleAnswers) {
    // Ten characters and the final zero fit into the buffer. SYSDATE is expected to follow the
    // local time of this computer, hence localtime and not UTC.
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
    struct Case {
        const char* expression;
        std::string value;
    };
    // Results that differ from C or from other databases: 7 / 2 keeps its fraction, MOD takes the
    // sign of its first argument and returns that argument when the divisor is 0, TRUNC cuts
    // towards zero, and NULL adds nothing to a concatenation. The number 2.50 becomes 2.5 as text.
    // Adding 1.5 to a date means 36 hours, so midnight on the 17th becomes noon on the 18th.
    const Case kCases[] = {
        {"TO_DATE('2008/05/17','YYYY/MM/DD')", "2008-05-17 00:00:00"},
        {"TO_DATE('17.05.2008','DD.MM.YYYY')", "2008-05-17 00:00:00"},
        {"TO_DATE('20080517','YYYYMMDD')", "2008-05-17 00:00:00"},
        {"TO_DATE('17.5.2008 13:05','DD.MM.YYYY HH24:MI')", "2008-05-17 13:05:00"},
        {"TO_DATE('2008/05/17','YYYY/MM/DD') - TO_DATE('17.05.2008','DD.MM.YYYY')", "0"},
        {"7 / 2", "3.5"},
        {"TO_DATE('2008/05/17','YYYY/MM/DD') + 1.5", "2008-05-18 12:00:00"},
        {"TRUNC(TO_DATE('2008/05/17 23:59','YYYY/MM/DD HH24:MI') + 1, 'DD')",
         "2008-05-18 00:00:00"},
        {"TRUNC(SYSDATE,'DD')", std::string(today) + " 00:00:00"},
        {"TRUNC(-7.9)", "-7"},
        {"MOD(-7, 3)", "-1"},
        {"MOD(7, 0)", "7"},
        {"bitand(6,3)", "2"},
        {"'a'||CHR(13)||CHR(10)||'b'", "a\r\nb"},
        {"'a' || NULL || 2.50 || 'b' || (1 + 2)", "a2.5b3"},
        {"CHR(228)", "ä"},
        {"LOWER('ÄÖÜŠ')", "äöüš"},
        {"NVL(NULL, 'x')", "x"},
        {"REPLACE('axb', 'x', '-') || 'c'", "a-bc"},
        {"1 + 2 * 3 - 4", "3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Single(m_connection, U(std::string("SELECT ") + c.expression + " FROM DUAL")),
                  platform::com::Utf8ToAnsi(c.value));
    }
}

TEST_F(OracleFunctionsTest, WrongDatesAndUnsupportedRowLimitsAreRefused) {
    struct Case {
        const char* statement;
        LONG native;
    };
    // The first three show what is wrong with a date: separators that the format lacks (1861), a
    // day the month does not have (1839) and month 13 (1843). The last three use ROWNUM beside an
    // ORDER BY, in the select list and under an aggregate. The personality refuses these with
    // 20000 instead of returning rows that might differ from Oracle's.
    const Case kCases[] = {
        {"SELECT TO_DATE('2008-05-17','YYYYMMDD') FROM DUAL", 1861},
        {"SELECT TO_DATE('31.02.2008','DD.MM.YYYY') FROM DUAL", 1839},
        {"SELECT TO_DATE('17.13.2008','DD.MM.YYYY') FROM DUAL", 1843},
        {"SELECT SYSDATE + SYSDATE FROM DUAL", 975},
        {"SELECT ID FROM E WHERE ROWNUM < 2 ORDER BY ID", 20000},
        {"SELECT ROWNUM FROM E", 20000},
        {"SELECT MAX(ID) FROM E WHERE ROWNUM <= 2", 20000},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        // Column is used so that the rows are fetched as well.
        const Failure failure = FailureOf([&] { Column(m_connection, c.statement); });
        EXPECT_EQ(failure.native, c.native) << failure.description;
    }
}

// Calendar rules behind the expected dates: two month ends are whole months apart, so 29 February
// to 31 March is 1. Otherwise the rest is counted in 31sts: 16.5 days are 16.5 / 31, or 0.5323.
// NEXT_DAY is strictly later, so Friday 17 May with 'fri' gives the 24th. The day after 4 October
// 1582 is Friday the 15th, so the next Saturday is the 16th. ROUND goes up from the 16th of a
// month, from 1 July, from noon and from the half hour.
TEST_F(OracleFunctionsTest, TextAndCalendarFunctionsAnswerAsOracle) {
    struct Case {
        const char* expression;
        const char* value;
    };
    // RPAD also shortens a text that is too long, and LPAD repeats its filler from the start:
    // three free places take xyx. TRANSLATE drops characters that have no partner in the third
    // argument, so 'abcab' keeps only its two a's, as x. When nothing remains the result counts as
    // NULL, which NVL shows by answering none. ROUND of a number takes a half away from zero, so
    // -2.5 becomes -3.
    const Case kCases[] = {
        {"RPAD('ab', 5, '*')", "ab***"},
        {"RPAD('abcdef', 3)", "abc"},
        {"RPAD('ab', 4) || '|'", "ab  |"},
        {"LPAD('ab', 5, 'xy')", "xyxab"},
        {"INITCAP('hello wORLD-foo bar_baz 2nd')", "Hello World-Foo Bar_Baz 2nd"},
        {"INITCAP('äpfel ÜBER')", "Äpfel Über"},
        {"TRANSLATE('SQL*Plus', '*', '-')", "SQL-Plus"},
        {"TRANSLATE('2KRW229', '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', "
         "'9999999999XXXXXXXXXXXXXXXXXXXXXXXXXX')",
         "9XXX999"},
        {"TRANSLATE('abcab', 'abc', 'x')", "xx"},
        {"NVL(TRANSLATE('bc', 'abc', 'a'), 'none')", "none"},
        {"LAST_DAY(TO_DATE('2024-02-10 10:30', 'YYYY-MM-DD HH24:MI'))", "2024-02-29 10:30:00"},
        {"LAST_DAY(TO_DATE('1500-02-03', 'YYYY-MM-DD'))", "1500-02-29 00:00:00"},
        {"MONTHS_BETWEEN(TO_DATE('2024-03-31', 'YYYY-MM-DD'), TO_DATE('2024-02-29', "
         "'YYYY-MM-DD'))",
         "1"},
        {"MONTHS_BETWEEN(TO_DATE('2024-01-15', 'YYYY-MM-DD'), TO_DATE('2024-03-15', "
         "'YYYY-MM-DD'))",
         "-2"},
        {"ROUND(MONTHS_BETWEEN(TO_DATE('2024-01-01', 'YYYY-MM-DD'), TO_DATE('2024-01-17 12:00', "
         "'YYYY-MM-DD HH24:MI')), 4)",
         "-0.5323"},
        {"NEXT_DAY(TO_DATE('2024-05-17 08:00', 'YYYY-MM-DD HH24:MI'), 'MONDAY')",
         "2024-05-20 08:00:00"},
        {"NEXT_DAY(TO_DATE('2024-05-17', 'YYYY-MM-DD'), 'fri')", "2024-05-24 00:00:00"},
        {"NEXT_DAY(TO_DATE('1582-10-04', 'YYYY-MM-DD'), 'SAT')", "1582-10-16 00:00:00"},
        {"EXTRACT(YEAR FROM TO_DATE('2024-05-17', 'YYYY-MM-DD'))", "2024"},
        {"EXTRACT(MONTH FROM TO_DATE('2024-05-17', 'YYYY-MM-DD')) + 1", "6"},
        {"EXTRACT(day FROM TO_DATE('2024-05-17', 'YYYY-MM-DD'))", "17"},
        {"ROUND(TO_DATE('2024-05-17 12:00', 'YYYY-MM-DD HH24:MI'))", "2024-05-18 00:00:00"},
        {"ROUND(TO_DATE('2024-05-17 11:59', 'YYYY-MM-DD HH24:MI'))", "2024-05-17 00:00:00"},
        {"ROUND(TO_DATE('2024-05-16', 'YYYY-MM-DD'), 'MM')", "2024-06-01 00:00:00"},
        {"ROUND(TO_DATE('2024-12-15', 'YYYY-MM-DD'), 'MONTH')", "2024-12-01 00:00:00"},
        {"ROUND(TO_DATE('2024-07-01', 'YYYY-MM-DD'), 'YYYY')", "2025-01-01 00:00:00"},
        {"ROUND(TO_DATE('2024-05-17 10:30', 'YYYY-MM-DD HH24:MI'), 'HH24')", "2024-05-17 11:00:00"},
        {"ROUND(2.5)", "3"},
        {"ROUND(-2.5) + 0", "-3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Single(m_connection, U(std::string("SELECT ") + c.expression + " FROM DUAL")),
                  U(c.value));
    }
    // Their results compare as the dates and numbers they are.
    EXPECT_EQ(Ids("NEXT_DAY(e.CHANGED, 'MON') > e.CHANGED AND LAST_DAY(e.CHANGED) >= e.CHANGED "
                  "AND EXTRACT(DAY FROM e.CHANGED) BETWEEN 1 AND 31 AND ROUND(e.CHANGED, 'YYYY') "
                  "> TO_DATE('2000-01-01', 'YYYY-MM-DD')"),
              (std::vector<std::string>{"1", "2", "3", "4"}));
    struct Refused {
        const char* statement;
        LONG native;
    };
    // An unknown weekday, a field that a DATE does not offer to EXTRACT, an unknown rounding unit
    // and a text that is no date each have their own number. Here 'abc' gives 1861, while TO_DATE
    // with a format answers 1858 to the same text.
    const Refused kRefused[] = {
        {"SELECT NEXT_DAY(SYSDATE, 'FUNDAY') FROM DUAL", 1846},
        {"SELECT EXTRACT(HOUR FROM SYSDATE) FROM DUAL", 30076},
        {"SELECT ROUND(SYSDATE, 'XX') FROM DUAL", 1898},
        {"SELECT LAST_DAY('abc') FROM DUAL", 1861},
    };
    for (const Refused& c : kRefused) {
        SCOPED_TRACE(c.statement);
        const Failure failure = FailureOf([&] { Column(m_connection, c.statement); });
        EXPECT_EQ(failure.native, c.native) << failure.description;
    }
    // DELETE without FROM.
    Run(m_connection, "DELETE E WHERE ID = 4");
    // The table's own name serves as the qualifier in e.ID. Row 4 is already gone, so only row 3
    // has an ID above 2 and no name. Both deletes come after the check above, which needs all four
    // rows.
    Run(m_connection, "DELETE e WHERE e.ID > 2 AND NAME IS NULL");
    EXPECT_EQ(Ids("1 = 1"), (std::vector<std::string>{"1", "2"}));
}

TEST_F(OracleFunctionsTest, PlusJoinsKeepTheRowsWithoutPartner) {
    // G has a tagged partner for rows 1 and 2, a partner with an empty tag for row 3 and none for
    // row 4. Rows 3 and 4 therefore look alike in the joined text but differ in g.EID.
    Run(m_connection, "CREATE TABLE G (EID NUMBER(10), TAG VARCHAR2(10))");
    Run(m_connection, "INSERT INTO G VALUES (1, 'a')");
    Run(m_connection, "INSERT INTO G VALUES (2, 'b')");
    Run(m_connection, "INSERT INTO G VALUES (3, NULL)");
    struct Case {
        const char* statement;
        std::vector<std::string> rows;
    };
    // A condition marked (+) belongs to the join: with g.TAG(+) = 'b' row 3 finds no partner but
    // stays in the result. An unmarked condition filters afterwards, so g.EID IS NULL leaves only
    // row 4. The mark may stand on either side of the comparison, and in the subquery the join
    // keeps all four rows of E, so the count is 4.
    const Case kCases[] = {
        {"SELECT e.ID || ':' || g.TAG FROM E e, G g WHERE e.ID = g.EID(+) ORDER BY e.ID",
         {"1:a", "2:b", "3:", "4:"}},
        {"SELECT e.ID || ':' || g.TAG FROM G g, E e WHERE g.EID (+) = e.ID AND g.TAG(+) = 'b' "
         "AND e.ID BETWEEN 2 AND 3 ORDER BY e.ID",
         {"2:b", "3:"}},
        {"SELECT e.ID FROM E e, G g WHERE e.ID = g.EID(+) AND g.EID IS NULL", {"4"}},
        {"SELECT count(*) FROM E e WHERE e.ID IN (SELECT x.ID FROM E x, G y WHERE x.ID = "
         "y.EID(+) AND y.TAG(+) = 'a')",
         {"4"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(Column(m_connection, c.statement), c.rows);
    }
    // Three forms are refused instead of being answered wrongly: (+) under an OR, (+) on a column
    // without its table, and (+) mixed with a LEFT JOIN. The check looks for words of the message,
    // not for a native number.
    for (const char* refused :
         {"SELECT e.ID FROM E e, G g WHERE e.ID = g.EID(+) OR e.ID = 1",
          "SELECT e.ID FROM E e, G g WHERE e.ID = EID(+)",
          "SELECT e.ID FROM E e LEFT JOIN G g ON e.ID = g.EID, G h WHERE e.ID = h.EID(+)"}) {
        SCOPED_TRACE(refused);
        const Failure failure = FailureOf([&] { Column(m_connection, refused); });
        EXPECT_NE(failure.description.find("cannot handle"), std::string::npos)
            << failure.description;
    }
}

// A stored-procedure command on the function of the user's schema, its parameters described by
// the server.
_CommandPtr Function(_ConnectionPtr& connection, const std::string& name) {
    // The order matters: Refresh asks the server about the named procedure, so the text, the type
    // and the connection must be set before it. Afterwards item 0 is the return value and the
    // arguments follow from item 1.
    _CommandPtr command;
    command.CreateInstance("ADODB.Command");
    command->PutCommandText(B("vantrel." + name));
    command->PutCommandType(adCmdStoredProc);
    command->PutRefActiveConnection(connection);
    command->GetParameters()->Refresh();
    return command;
}

std::string Text(const CComVariant& value) {
    // ChangeType converts in place, so it works on a copy and the caller's value keeps its type.
    // Numbers and texts can then be compared as text alike.
    CComVariant text(value);
    text.ChangeType(VT_BSTR);
    return A(text.bstrVal);
}

TEST_F(OracleFunctionsTest, RefreshDescribesTheFunctionsParameters) {
    struct Case {
        const char* name;
        std::vector<LONG> types;
    };
    // The first type in each list is that of the return value, so a function with one argument has
    // two entries.
    const Case kCases[] = {
        {"qel_generate_qelkey", {adVarChar, adVarNumeric}},
        {"qel_part_structstl", {adVarChar, adVarNumeric, adVarNumeric}},
        {"qel_part_sumstl", {adVarChar, adVarNumeric, adVarNumeric}},
        {"qel_recursive_check521",
         {adVarChar, adVarChar, adVarNumeric, adVarNumeric, adVarChar, adVarChar, adVarNumeric}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ParametersPtr parameters = Function(m_connection, c.name)->GetParameters();
        // A wrong count ends the test here, because the loop uses the same index for the
        // parameters and for the expected types.
        ASSERT_EQ(parameters->GetCount(), static_cast<LONG>(c.types.size()));
        for (LONG i = 0; i < parameters->GetCount(); ++i) {
            _ParameterPtr parameter = parameters->GetItem(CComVariant(i));
            EXPECT_EQ(parameter->GetType(), c.types[i]) << i;
            // Item 0 is the return value. Of the four functions only qel_generate_qelkey hands
            // something back through an argument; the arguments of the others are inputs.
            EXPECT_EQ(parameter->GetDirection(), i == 0 ? adParamReturnValue
                                                 : std::string(c.name) == "qel_generate_qelkey"
                                                     ? adParamOutput
                                                     : adParamInput)
                << i;
        }
    }
}

TEST_F(OracleFunctionsTest, KeyFunctionHandsOutIncreasingKeysThroughItsOutput) {
    // The table holds the last key given out, so the first call must answer one more than the
    // value read here, and the second call one more again.
    const long long first = std::stoll(Single(m_connection, "SELECT QELKEY FROM QELKEY")) + 1;
    for (long long expected = first; expected <= first + 1; ++expected) {
        // As the dialect calls it: its own two parameters, no refresh.
        _CommandPtr command;
        command.CreateInstance("ADODB.Command");
        command->PutCommandText(B("VANTREL.qel_generate_qelkey"));
        command->PutCommandType(adCmdStoredProc);
        command->PutRefActiveConnection(m_connection);
        ParametersPtr parameters = command->GetParameters();
        // The return value has to be appended first, as parameters are matched by position. The
        // key is then read from the second one, by its name out.
        parameters->Append(command->CreateParameter(B("retval"), adVarChar, adParamReturnValue,
                                                    4000, CComVariant()));
        parameters->Append(
            command->CreateParameter(B("out"), adNumeric, adParamOutput, 8, CComVariant()));
        // A new command is built for each round, so the second key cannot be a value left over in
        // the parameters of the first.
        command->Execute(nullptr, nullptr, adCmdStoredProc);
        EXPECT_EQ(Text(parameters->GetItem(CComVariant(u"out"))->GetValue()),
                  std::to_string(expected));
    }
}

// Four links form a small structure in which element 4 can be reached through both 2 and 3. The
// test checks its expansion level by level, the sums per element, and the test for a new link that
// would close a circle.
TEST_F(OracleFunctionsTest, PartStructureAndRecursionCheckWalkTheLinks) {
    // 1 has the children 2 (twice) and 3; 2 has the child 4.
    for (const char* values : {"101, 1, 2, 'BOM', '10', 2", "102, 1, 3, 'BOM', '20', 1",
                               "103, 2, 4, 'BOM', '10', 5", "104, 3, 4, 'BOM', '10', 1"})
        Run(m_connection,
            std::string("INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, "
                        "CHILD_QELKEY, RELATIONSHIP_ID, POSITION, NUMBER1) VALUES (") +
                values + ")");
    // Calls a function with described parameters and returns its result as text. The values are
    // set by position from item 0, so each list begins with a placeholder for the return value,
    // which the execution replaces with the result.
    const auto call = [&](const std::string& name, std::vector<CComVariant> values) {
        _CommandPtr command = Function(m_connection, name);
        ParametersPtr parameters = command->GetParameters();
        for (size_t i = 0; i < values.size(); ++i)
            parameters->GetItem(CComVariant(static_cast<LONG>(i)))->PutValue(values[i]);
        command->Execute(nullptr, nullptr, adCmdStoredProc);
        return Text(parameters->GetItem(CComVariant(0L))->GetValue());
    };
    const std::string structure =
        call("qel_part_structstl", {CComVariant(u" "), CComVariant(1.0), CComVariant(0L)});
    // The rows run depth first, each parent followed by its children, and quantities multiply
    // along the path: 2 pieces of element 2 with 5 of element 4 each make 10. Element 4 appears
    // again below 3 with 1 * 1. TEMP_ID picks out the rows of this one call.
    EXPECT_EQ(Column(m_connection, "SELECT QELKEY || ':' || LEVEL_NR || ':' || QUANTITY FROM "
                                   "STL_TMP WHERE TEMP_ID='" +
                                       structure + "' ORDER BY SORTNR"),
              (std::vector<std::string>{"2:1:2", "4:2:10", "3:1:1", "4:2:1"}));
    // With 1 as the last argument the expansion stops after the first level, so only the children
    // 2 and 3 are written. With 0, as above, it goes all the way down.
    const std::string one_level =
        call("qel_part_structstl", {CComVariant(0.0), CComVariant(1.0), CComVariant(1L)});
    EXPECT_EQ(
        Single(m_connection, "SELECT COUNT(*) FROM STL_TMP WHERE TEMP_ID='" + one_level + "'"),
        "2");
    const std::string sum =
        call("qel_part_sumstl", {CComVariant(0.0), CComVariant(1.0), CComVariant(0L)});
    // Each call writes under an id of its own, so the rows of an earlier call cannot mix with
    // these in the shared table.
    EXPECT_NE(sum, structure);
    // Each element now has one row, at the place where it was first met. Element 4 collects both
    // paths: 10 through 2 and 1 through 3 make 11.
    EXPECT_EQ(Column(m_connection, "SELECT QELKEY || ':' || QUANTITY FROM STL_TMP WHERE "
                                   "TEMP_ID='" +
                                       sum + "' ORDER BY SORTNR"),
              (std::vector<std::string>{"2:2", "4:11", "3:1"}));

    struct Case {
        double child;
        double parent;
        const char16_t* relationship;
        const char* answer;
    };
    // The answer 0 means the link can be added, 1 that it exists already and 2 that it would close
    // a circle. Child 1 below 4 gives 2 because 1 already leads to 4 through 2.
    const Case kCases[] = {
        {5, 4, u"BOM", "0"}, // a new child at the bottom
        {4, 1, u"BOM", "0"}, // another path to 4
        {2, 1, u"BOM", "1"}, // the same link again
        {1, 4, u"BOM", "2"}, // 4 would become an ancestor of itself
        {2, 2, u"BOM", "2"}, // an element as its own child
    };
    for (const Case& c : kCases) {
        // The trace names the pair, as several cases share the same answer and the call itself
        // looks the same for all of them.
        SCOPED_TRACE(std::to_string(c.child) + " below " + std::to_string(c.parent));
        EXPECT_EQ(
            call("qel_recursive_check521",
                 {CComVariant(), CComVariant(u" "), CComVariant(c.child), CComVariant(c.parent),
                  CComVariant(c.relationship), CComVariant(u"0"), CComVariant(1L)}),
            c.answer);
    }
}

} // namespace
