// The Oracle personality's data dictionary as the Oracle dialect queries it: ALL_OBJECTS,
// all_tab_columns, all_views with the text a view was created with, the primary key from
// ALL_CONSTRAINTS and ALL_CONS_COLUMNS, and v$session with the sessions' programs and terminals.
#include "oracle_test_support.h"

namespace {

using namespace oracletest;

using OracleCatalogueTest = OracleTest;

// The dialect's existence query of an object kind.
std::string ObjectQuery(const std::string& name, const std::string& types) {
    // The name goes into the statement as it is, so a caller whose name holds a quote must double
    // it first. UPPER on both sides makes the search ignore case: dml_log and DML_LOG find the
    // same object. The types text is a finished condition placed after AND, so one that contains
    // OR must bring its own parentheses.
    return "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE UPPER(OBJECT_NAME)=UPPER('" + name +
           "') AND " + types;
}

// Looks objects up by name and kind and compares the names returned. A lower-case search must
// still answer with the upper-case name, and an existing name asked for as the wrong kind, such as
// DML_LOG as a view, must give no row.
TEST_F(OracleCatalogueTest, AllObjectsListsTablesViewsAndFunctionsInUpperCase) {
    _ConnectionPtr connection = Connect();
    Run(connection, "CREATE VIEW v_keys AS SELECT QELKEY FROM QELKEY");
    const std::string table = "OBJECT_TYPE='TABLE'";
    const std::string view = "OBJECT_TYPE='VIEW'";
    // The parentheses belong to the condition. AND binds tighter than OR, so without them
    // ObjectQuery would match each function in the schema, whatever its name.
    const std::string routine = "(OBJECT_TYPE='PROCEDURE' OR OBJECT_TYPE='FUNCTION')";
    struct Case {
        std::string query;
        std::vector<std::string> rows;
    };
    // An empty list means that the query runs and finds nothing. In the doubled-quote case the
    // condition OR 1=1 stays inside the literal; if the literal ended early, the query would list
    // tables instead of no row.
    const Case kCases[] = {
        {ObjectQuery("dml_log", table), {"DML_LOG"}},
        {ObjectQuery("DML_LOG", view), {}},
        {ObjectQuery("V_KEYS", view), {"V_KEYS"}},
        {ObjectQuery("qel_generate_qelkey", routine), {"QEL_GENERATE_QELKEY"}},
        {ObjectQuery("qel_recursive_check521", "OBJECT_TYPE='FUNCTION'"),
         {"QEL_RECURSIVE_CHECK521"}},
        {ObjectQuery("server_logins", table), {}},
        // A name with a quote, doubled as the dialect doubles it, stays one text.
        {ObjectQuery("x'') OR 1=1 OR UPPER(''", table), {}},
        {"SELECT DISTINCT OWNER FROM ALL_OBJECTS", {"VANTREL"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(Column(connection, c.query), c.rows);
    }
}

// Creates a view over a table, reads its columns and text back from the dictionary, then replaces
// the view and reads the text again.
TEST_F(OracleCatalogueTest, ViewDefinitionComesFromColumnsAndTheTextAsWritten) {
    _ConnectionPtr connection = Connect();
    Run(connection, "CREATE TABLE DOC (ID NUMBER(10), NAME VARCHAR2(40), C NUMBER)");
    // Mixed case, a column alias, a comment and a line break are here on purpose: ALL_VIEWS must
    // give the text back character for character, so a stored text that was normalised or
    // translated would fail the comparison.
    const std::string query = "select d.ID, NVL(d.NAME, 'none') NAME, d.C /* count */\n"
                              "from VANTREL.DOC d where d.C > 0";
    Run(connection, "CREATE VIEW V_DOC (ID, NAME, C) AS " + query);
    // The columns are expected in the order of the view's own column list. ORDER BY column_id
    // fixes that order, as a query without it promises none.
    EXPECT_EQ(Column(connection, "select column_name from all_tab_columns where "
                                 "owner=UPPER('vantrel') and table_name = UPPER('v_doc') order "
                                 "by column_id"),
              (std::vector<std::string>{"ID", "NAME", "C"}));
    EXPECT_EQ(Column(connection, "select text from all_views where owner=UPPER('vantrel') and "
                                 "view_name = UPPER('V_DOC') "),
              std::vector<std::string>{query});
    // Replaced, the view keeps its new text; another owner has no view of that name.
    const std::string second = "SELECT ID FROM DOC";
    // The second text has no column list, so only the query after AS may come back, with nothing
    // left of the first one.
    Run(connection, "CREATE OR REPLACE VIEW V_DOC AS " + second);
    EXPECT_EQ(Column(connection, "select text from all_views where owner=UPPER('vantrel') and "
                                 "view_name = UPPER('V_DOC') "),
              std::vector<std::string>{second});
    EXPECT_TRUE(Column(connection, "select text from all_views where owner=UPPER('app') and "
                                   "view_name = UPPER('V_DOC') ")
                    .empty());
}

TEST_F(OracleCatalogueTest, PrimaryKeyColumnsComeFromTheConstraintTables) {
    _ConnectionPtr connection = Connect();
    Run(connection, "CREATE TABLE ITEM (ORD NUMBER(10), POS NUMBER(10), TXT VARCHAR2(10), "
                    "PRIMARY KEY (ORD, POS))");
    Run(connection, "CREATE TABLE NOKEY (A NUMBER(10))");
    // The inner query yields the name of the table's primary key constraint and the outer one that
    // constraint's columns. For a table without such a key the inner query gives no row, the
    // comparison is with NULL, and the result is empty rather than an error. UPPER lets a caller
    // pass the name in lower case.
    const auto key_query = [](const std::string& table) {
        return "SELECT DISTINCT(COLUMN_NAME) FROM ALL_CONS_COLUMNS WHERE CONSTRAINT_NAME = "
               "\t\t\t\t\t\t(SELECT CONSTRAINT_NAME FROM ALL_CONSTRAINTS WHERE TABLE_NAME=UPPER('" +
               table + "') AND OWNER=UPPER('vantrel') AND CONSTRAINT_TYPE='P')";
    };
    // ORDER BY 1 sorts by column name, which makes the order of the two key columns certain;
    // DISTINCT alone does not.
    EXPECT_EQ(Column(connection, key_query("item") + " ORDER BY 1"),
              (std::vector<std::string>{"ORD", "POS"}));
    EXPECT_EQ(Column(connection, key_query("QELKEY")), std::vector<std::string>{});
    EXPECT_EQ(Column(connection, key_query("NOKEY")), std::vector<std::string>{});
    EXPECT_EQ(Column(connection, key_query("DML_LOG")), std::vector<std::string>{"ID"});
}

TEST_F(OracleCatalogueTest, SessionsShowTheirProgramAndTerminal) {
    // The three connections stay open to the end of the test, because v$session is expected to
    // show each as a session. They differ in program and terminal so that the counts below can
    // tell them apart.
    _ConnectionPtr own = Connect("Application Name=Vantrel Server 5.2 (console);"
                                 "Workstation ID=ws-own");
    _ConnectionPtr other = Connect("Application Name=vantrel;Workstation ID=ws-other");
    _ConnectionPtr same_terminal = Connect("Application Name=VANTREL;Workstation ID=ws-own");
    // The program name is matched by a part of it in upper case, and rownum<2 keeps the answer to
    // one SID, which the next query puts into its condition.
    const std::string own_sid = Single(own, "select SID from v$session where rownum<2 and "
                                            "UPPER(program) like '%VANTREL SERVER 5.2%'");
    EXPECT_NE(own_sid, "(no row)");
    EXPECT_EQ(Column(own, "SELECT TERMINAL FROM v$session WHERE SID = " + own_sid),
              std::vector<std::string>{"ws-own"});
    // The count of the same program on other terminals.
    EXPECT_EQ(Single(own, "select count(*) from v$session where UPPER(program) = "
                          "UPPER('Vantrel') and terminal != 'ws-own'"),
              "1");
    EXPECT_EQ(Single(own, "select count(*) from v$session where UPPER(program) = "
                          "UPPER('nosuch.exe') and terminal != 'ws-own'"),
              "0");
    // Without the two keys: the executable's name and this computer.
    _ConnectionPtr plain = Connect();
    // The program name is that of the test executable, so renaming the test target means changing
    // this text too. The three sessions above carry names of their own and do not count here.
    EXPECT_EQ(
        Single(plain, "SELECT COUNT(*) FROM v$session WHERE PROGRAM = 'test_platform_dbserver'"),
        "1");
}

} // namespace
