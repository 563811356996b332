// The bulk loader on each personality: three files of a package into three staging tables with
// the fixed columns and their values; every refusal of a schema or data file with nothing
// loaded; an existing table; a refused login; a row the server refuses (rolled back, the table
// dropped); undeclared elements skipped with one line each; a database that fails told apart from
// a refusal.
#include "platform/ado/connection.h"
#include "platform/xmlbulk/xml_bulk_load.h"
#include "support/database_fixture.h"
#include "support/fault_vfs.h"
#include "support/query_rows.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

using platform::xmlbulk::XmlBulkLoad;

// The XML declaration that Schema and Data put first. It is 48 characters long with its line end,
// and the refusal cases cut it off with substr(48) to put something between the declaration and
// the root; a change of this text must change that number too.
constexpr const char* kHead = "<?xml version='1.0' encoding = 'iso-8859-1' ?>\r\n";

// The element and the table's column share one name. The XML type is a string whatever the column
// holds, so sql:datatype alone tells the loader how to check and convert the text.
std::string Column(const std::string& name, const std::string& type) {
    return "<xsd:element name=\"" + name + "\" sql:field=\"" + name +
           "\" type=\"xsd:string\" sql:datatype=\"" + type + "\"/>\r\n";
}

// A mapping schema of the relation with the columns (name, SQL type) and the fixed columns.
std::string Schema(const std::string& relation,
                   const std::vector<std::pair<std::string, std::string>>& columns,
                   const std::string& keys = "QELKEY") {
    // The six fixed columns, four int and two varchar(255), follow the caller's columns, so a test
    // lists only what differs. The key is named apart from the columns, which lets a test name a
    // key that is no column.
    std::string text = std::string(kHead) +
                       "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\r\n"
                       "xmlns:sql=\"urn:schemas-microsoft-com:mapping-schema\">\r\n"
                       "<xsd:element name=\"ROW\" sql:relation=\"" +
                       relation + "\" sql:key-fields=\"" + keys +
                       "\">\r\n<xsd:complexType>\r\n<xsd:sequence>\r\n";
    for (const auto& [name, type] : columns)
        text += Column(name, type);
    for (const char* flag :
         {"QEL_IMP_STATUS", "QEL_IMP_CHANGED", "QEL_MARK_FLAG", "QEL_MASTER_ELEMENT"})
        text += Column(flag, "int");
    text += Column("QEL_EXP_TABLES", "varchar(255)") + Column("QEL_CONFLICT_DESC", "varchar(255)");
    return text + "</xsd:sequence>\r\n</xsd:complexType>\r\n</xsd:element>\r\n</xsd:schema>";
}

// Wraps the rows in the three levels the loader expects above a ROW. With no rows the text is
// still a valid data file.
std::string Data(const std::string& rows) {
    return std::string(kHead) + "<QEL_SYSTEMS>\r\n<VANTREL vtl_version=\"5\">\r\n<DATA>\r\n" +
           rows + "</DATA>\r\n</VANTREL>\r\n</QEL_SYSTEMS>\r\n";
}

// Used to nest elements far deeper than a parser that recurses once per level could follow on its
// stack.
std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// One column of each type the value checks are about. The sizes set the limits the refusal cases
// step over: NAME takes 10 characters, and QELKEY 18 digits with 5 after the point, which leaves
// 13 before it.
const std::vector<std::pair<std::string, std::string>> kElementColumns = {
    {"QELKEY", "numeric(18,5)"},
    {"NAME", "varchar(10)"},
    {"CREATED", "date"},
    {"N", "int"},
    {"B", "bigint"},
    {"F", "float"}};

// The parameter picks the server the test database behaves as: true is Oracle, false MS SQL. Where
// the two differ, a test asks GetParam() for the result to expect.
class XmlBulkLoadTest : public testing::TestWithParam<bool> {
protected:
    XmlBulkLoadTest() : m_database(GetParam()) {}
    // Writes both texts to files, overwriting those of the load before, and returns the loader's
    // answer: 0 loaded, 1 the table exists already, 2 a file is refused, -2 the server refuses, -3
    // the database fails. An empty connect string stands for the test database with its valid
    // login.
    int Load(const std::string& schema, const std::string& data, const std::string& connect = "") {
        testsupport::WriteFile(m_dir.file("s.xml"), schema);
        testsupport::WriteFile(m_dir.file("d.xml"), data);
        m_lines.clear();
        return XmlBulkLoad(connect.empty() ? m_database.ConnectString() : connect,
                           m_dir.file("s.xml"), m_dir.file("d.xml"),
                           [this](const std::string& line) { m_lines.push_back(line); });
    }
    // Opens a new connection at each call, so the checks see what a load has left in the database
    // and not the state of the loader's own connection.
    _ConnectionPtr Admin() {
        _ConnectionPtr connection;
        connection.CreateInstance("ADODB.Connection");
        connection->Open(CComBSTR(std::string_view(m_database.ConnectString())), CComBSTR(u""),
                         CComBSTR(u""), adOptionUnspecified);
        return connection;
    }
    std::string Rows(const std::string& query) { return testsupport::QueryRows(Admin(), query); }
    // Any exception counts as a missing table, a failed connection too, so ask only while no fault
    // is armed.
    bool Exists(const std::string& table) {
        try {
            Admin()->Execute(CComBSTR(std::string_view("SELECT COUNT(*) FROM " + table)), nullptr,
                             adCmdText);
            return true;
        } catch (...) {
            return false;
        }
    }

    // The columns of the table's single-column indexes other than its key, by name, joined by ",".
    std::string IndexedColumns(const std::string& table) {
        // Reads SQLite's catalogue straight from the database file, past the ADO layer. Origin 'c'
        // keeps the indexes made by CREATE INDEX and leaves out those SQLite makes for a key; the
        // order by name makes the result independent of the order of creation.
        sqlite3* db = nullptr;
        std::string columns;
        if (sqlite3_open_v2(m_database.setup().database_file.c_str(), &db, SQLITE_OPEN_READONLY,
                            nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db,
                               "SELECT i.name FROM pragma_index_list(?1) l, "
                               "pragma_index_info(l.name) i WHERE l.origin = 'c' ORDER BY i.name",
                               -1, &stmt, nullptr);
            sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                columns += (columns.empty() ? "" : ",") +
                           std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            // The statement goes first: sqlite3_close refuses a connection that still has one.
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        return columns;
    }

    // The names of the indexes the table was given by CREATE INDEX.
    std::vector<std::string> IndexNames(const std::string& table) {
        // As in IndexedColumns, but one name per index instead of its columns, so that both the
        // number and the length of the names can be checked.
        sqlite3* db = nullptr;
        std::vector<std::string> names;
        if (sqlite3_open_v2(m_database.setup().database_file.c_str(), &db, SQLITE_OPEN_READONLY,
                            nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, "SELECT name FROM pragma_index_list(?1) WHERE origin = 'c'", -1,
                               &stmt, nullptr);
            sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            sqlite3_finalize(stmt);
        }
        // Also reached when the open failed, since SQLite may hand out a connection that must be
        // closed even then.
        sqlite3_close(db);
        return names;
    }

    // Every connection of a test is opened on the counting file system, before the database is
    // made (the connections its set-up opens are kept for reuse); it fails nothing until armed.
    testsupport::FaultVfs m_disk;
    testsupport::TempDir m_dir;
    testsupport::TestDatabase m_database;
    // What the loader reported in the last Load, which clears the lines first.
    std::vector<std::string> m_lines;
};

TEST_P(XmlBulkLoadTest, ThreeFilesIntoThreeStagingTables) {
    // A large float that each server's float column holds: Oracle's numbers stay below 1e126.
    const std::string large = GetParam() ? "-1.5E+125" : "-1.5E+300";
    // Row 1 has an undeclared element and character references, row 2 empty elements, row 3 the
    // smallest 8-byte integer and a large float, row 4 a plus sign and a fraction without a
    // leading zero, which reads back as 0.25. Columns a row does not mention stay null.
    EXPECT_EQ(
        Load(Schema("QEL_EXP_1_0", kElementColumns),
             Data("<ROW><QEL_MARK>1</QEL_MARK>\r\n<QELKEY>1.00000</QELKEY>\r\n"
                  "<NAME>P&amp;&#x20AC;&#65;</NAME>\r\n<CREATED>2009-01-14</CREATED>\r\n"
                  "<N>-7</N><QEL_EXP_TABLES>ELEMENT</QEL_EXP_TABLES></ROW>\r\n"
                  "<ROW><QELKEY>2</QELKEY><NAME></NAME><CREATED/></ROW>\r\n"
                  "<ROW><QELKEY>3</QELKEY><B>-9223372036854775808</B><F>" +
                  large +
                  "</F></ROW>\r\n<ROW><QELKEY>4</QELKEY><B>+5000000001</B><F>.25</F></ROW>\r\n")),
        0)
        << testing::PrintToString(m_lines);
    // 8-byte integers and doubles whole, as the bigint and float columns hold them.
    EXPECT_EQ(Rows("SELECT B, F FROM QEL_EXP_1_0 WHERE QELKEY > 2 ORDER BY QELKEY"),
              "-9223372036854775808," + large + ";5000000001,0.25");
    // Rows come back joined by ";", their columns by ",", null as "-". The euro sign &#x20AC;
    // arrives as the single byte 0x80 of code page 1252; the literal is split after it, or the A
    // would be read as part of the hexadecimal number. The empty NAME of row 2 is null under
    // Oracle, which knows no empty string, and an empty text under MS SQL.
    EXPECT_EQ(Rows("SELECT QELKEY, NAME, N, QEL_EXP_TABLES, QEL_IMP_STATUS FROM QEL_EXP_1_0 "
                   "WHERE QELKEY < 3 ORDER BY QELKEY"),
              GetParam() ? "1,P&\x80"
                           "A,-7,ELEMENT,-;2,-,-,-,-"
                         : "1,P&\x80"
                           "A,-7,ELEMENT,-;2,,-,-,-");
    // Only row 1 has a date: the empty CREATED of row 2 is loaded as null.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM QEL_EXP_1_0 WHERE CREATED IS NOT NULL"), "1");
    EXPECT_EQ(m_lines.size(), 1u); // QEL_MARK is not declared
    EXPECT_NE(m_lines[0].find("QEL_MARK"), std::string::npos) << m_lines[0];

    EXPECT_EQ(Load(Schema("QEL_XEXP_1_0", {{"QELKEY", "numeric(18,5)"},
                                           {"PARENT_QELKEY", "numeric(18,5)"},
                                           {"CHILD_QELKEY", "numeric(18,5)"},
                                           {"RELATIONSHIP_ID", "varchar(80)"}}),
                   Data("<ROW><QELKEY>5</QELKEY><PARENT_QELKEY>1</PARENT_QELKEY>"
                        "<CHILD_QELKEY>2</CHILD_QELKEY><RELATIONSHIP_ID>R</RELATIONSHIP_ID>"
                        "</ROW>\r\n")),
              0);
    // A data file without rows is no refusal; its table is made and stays empty.
    EXPECT_EQ(Load(Schema("QEL_HEXP_1_0", {{"QELKEY", "numeric(18,5)"}, {"IDENT", "varchar(40)"}}),
                   Data("")),
              0);
    EXPECT_EQ(Rows("SELECT PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID FROM QEL_XEXP_1_0"),
              "1,2,R");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM QEL_HEXP_1_0"), "0");
    // Each table is indexed on the columns the import selects its rows by.
    struct Case {
        const char* table;
        const char* indexed;
    } const kCases[] = {
        {"QEL_EXP_1_0", "QEL_IMP_CHANGED,QEL_MARK_FLAG"},
        {"QEL_XEXP_1_0", "CHILD_QELKEY,PARENT_QELKEY,QEL_IMP_CHANGED,QEL_MARK_FLAG"},
        {"QEL_HEXP_1_0", "IDENT,QEL_IMP_CHANGED,QEL_MARK_FLAG"},
    };
    // The two fixed columns are indexed in every table here, the others only where the schema has
    // them. RELATIONSHIP_ID gets no index.
    for (const Case& c : kCases)
        EXPECT_EQ(IndexedColumns(c.table), c.indexed) << c.table;
}

// Each case spoils one file and mostly keeps the other good, so the refusal can only come from the
// fault it names. All of them share one table name, which works because no case may leave the
// table behind.
TEST_P(XmlBulkLoadTest, RefusedFilesLoadNothing) {
    const std::string goodSchema = Schema("QEL_EXP_2", kElementColumns);
    const std::string goodData = Data("<ROW><QELKEY>1</QELKEY></ROW>");
    struct Case {
        const char* what;
        std::string schema;
        std::string data;
    };
    // The numeric cases lie just past a limit: 2147483648 is one more than an int holds,
    // 9223372036854775808 one more than a bigint, 1e309 is beyond the largest double of about
    // 1.8e308, and 1234567890123456 has 16 digits where numeric(18,5) leaves room for 13. NAME
    // gets 11 characters for its 10. The columns A and a count as repeated, as names are compared
    // without regard to case. INF and 0x1p3 are forms that C's strtod would accept, yet a data
    // file may not use them.
    const Case cases[] = {
        {"schema no XML", "<xsd:schema", goodData},
        {"schema DOCTYPE",
         std::string(kHead) + "<!DOCTYPE x [<!ENTITY e \"y\">]>" + goodSchema.substr(48), goodData},
        {"relation outside the rule", Schema("ELEMENT", kElementColumns), goodData},
        {"column name", Schema("QEL_EXP_2", {{"QELKEY", "numeric(18,5)"}, {"A B", "int"}}),
         goodData},
        {"unknown type", Schema("QEL_EXP_2", {{"QELKEY", "numeric(18,5)"}, {"A", "text"}}),
         goodData},
        {"size beyond the server's",
         Schema("QEL_EXP_2", {{"QELKEY", "numeric(18,5)"}, {"A", "varchar(9000)"}}), goodData},
        {"precision beyond", Schema("QEL_EXP_2", {{"QELKEY", "numeric(39,5)"}}), goodData},
        {"repeated column",
         Schema("QEL_EXP_2", {{"QELKEY", "numeric(18,5)"}, {"A", "int"}, {"a", "int"}}), goodData},
        {"key names no column", Schema("QEL_EXP_2", kElementColumns, "NOKEY"), goodData},
        {"data no XML", goodSchema, "<QEL_SYSTEMS>"},
        {"data DOCTYPE", goodSchema,
         std::string(kHead) + "<!DOCTYPE QEL_SYSTEMS>" + Data("").substr(48)},
        {"processing instruction", goodSchema,
         std::string(kHead) + "<?x y?>" + Data("").substr(48)},
        {"an & of no reference", goodSchema, Data("<ROW><NAME>a&e;</NAME></ROW>")},
        {"a bare &", goodSchema, Data("<ROW><NAME>a & b</NAME></ROW>")},
        {"deep elements", goodSchema,
         Data("<ROW><NAME>" + Repeated("<a>", 100000) + Repeated("</a>", 100000) +
              "</NAME></ROW>")},
        {"element below a field", goodSchema, Data("<ROW><NAME><a><b/></a></NAME></ROW>")},
        {"another root", goodSchema, std::string(kHead) + "<DATA><ROW/></DATA>"},
        {"text too long", goodSchema,
         Data("<ROW><QELKEY>1</QELKEY><NAME>12345678901</NAME></ROW>")},
        {"no number", goodSchema, Data("<ROW><QELKEY>1x</QELKEY></ROW>")},
        {"number out of range", goodSchema, Data("<ROW><QELKEY>1</QELKEY><N>2147483648</N></ROW>")},
        {"8-byte number out of range", goodSchema,
         Data("<ROW><QELKEY>1</QELKEY><B>9223372036854775808</B></ROW>")},
        {"8-byte number with a point", goodSchema, Data("<ROW><QELKEY>1</QELKEY><B>1.0</B></ROW>")},
        {"double out of range", goodSchema, Data("<ROW><QELKEY>1</QELKEY><F>1e309</F></ROW>")},
        {"double of no digits", goodSchema, Data("<ROW><QELKEY>1</QELKEY><F>-.E5</F></ROW>")},
        {"double as a word", goodSchema, Data("<ROW><QELKEY>1</QELKEY><F>INF</F></ROW>")},
        {"double in hexadecimal", goodSchema, Data("<ROW><QELKEY>1</QELKEY><F>0x1p3</F></ROW>")},
        {"numeric too wide", goodSchema, Data("<ROW><QELKEY>1234567890123456</QELKEY></ROW>")},
        {"no date", goodSchema, Data("<ROW><QELKEY>1</QELKEY><CREATED>2009-02-30</CREATED></ROW>")},
        {"date with time", goodSchema,
         Data("<ROW><QELKEY>1</QELKEY><CREATED>2009-01-14T10:00:00</CREATED></ROW>")},
    };
    // A refusal is answered with 2 and exactly one line, whichever of the two files it is about.
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.schema, c.data), 2) << c.what;
        EXPECT_EQ(m_lines.size(), 1u) << c.what;
        EXPECT_FALSE(Exists("QEL_EXP_2")) << c.what;
    }
}

// Covers the answers 1 and -2, where both files are good and the state of the database or the
// server decides.
TEST_P(XmlBulkLoadTest, ExistingTablesLoginsAndRefusedRows) {
    const std::string schema = Schema("QEL_EXP_3", kElementColumns);
    EXPECT_EQ(Load(schema, Data("<ROW><QELKEY>1</QELKEY></ROW>")), 0);
    // The second load finds the table of the first and must neither add its row 2 nor replace the
    // table.
    EXPECT_EQ(Load(schema, Data("<ROW><QELKEY>2</QELKEY></ROW>")), 1);
    EXPECT_EQ(Rows("SELECT QELKEY FROM QEL_EXP_3"), "1");

    // A row the server refuses (a repeated key): nothing stays, the table is dropped.
    EXPECT_EQ(Load(Schema("QEL_EXP_4", kElementColumns),
                   Data("<ROW><QELKEY>1</QELKEY></ROW><ROW><QELKEY>1</QELKEY></ROW>")),
              -2);
    // Stops the test here if there is no line, as the next check reads the first one.
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_NE(m_lines[0].find("row 2"), std::string::npos) << m_lines[0];
    EXPECT_FALSE(Exists("QEL_EXP_4"));

    // A refused login gives the same answer as a refused row. The schema is valid, so the password
    // is the only reason left.
    const std::string wrong =
        m_database.setup().connect_string + ";User ID=" + m_database.login() + ";Password=wrong";
    EXPECT_EQ(Load(Schema("QEL_EXP_5", kElementColumns), Data(""), wrong), -2);
    EXPECT_FALSE(Exists("QEL_EXP_5"));
}

TEST_P(XmlBulkLoadTest, StagingTablesAreDefinedAsTheServerTakesThem) {
    // 480 columns of numeric(38,5) take 17 bytes each in every row under MS SQL, beyond its 8,060
    // bytes; Oracle sets no such limit.
    std::vector<std::pair<std::string, std::string>> columns = {{"QELKEY", "numeric(18,5)"}};
    // 480 columns of 17 bytes make 8,160 bytes, 100 over the limit before the key and the fixed
    // columns are counted.
    for (int i = 1; i <= 480; ++i)
        columns.emplace_back("C" + std::to_string(i), "numeric(38,5)");
    const int loaded = Load(Schema("QEL_EXP_6", columns), Data("<ROW><QELKEY>1</QELKEY></ROW>"));
    if (GetParam()) {
        EXPECT_EQ(loaded, 0) << testing::PrintToString(m_lines);
        // Read before the next load, while the wide table is the one just made.
        EXPECT_EQ(Rows("SELECT QELKEY FROM QEL_EXP_6"), "1");
        // A float of 1e126 or more is no number of Oracle's: the row is refused with its reason.
        EXPECT_EQ(Load(Schema("QEL_EXP_7", kElementColumns),
                       Data("<ROW><QELKEY>1</QELKEY><F>1.5E+300</F></ROW>")),
                  -2);
        ASSERT_EQ(m_lines.size(), 1u);
        EXPECT_NE(m_lines[0].find("ORA-01426: numeric overflow"), std::string::npos) << m_lines[0];
        EXPECT_FALSE(Exists("QEL_EXP_7"));
        // The checks below are those of MS SQL, which refuses the same table.
        return;
    }
    // The schema file itself is in order, so this is the server's refusal, -2, and not the 2 of a
    // bad file; the line passes on the server's own words.
    EXPECT_EQ(loaded, -2);
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_NE(m_lines[0].find("maximum allowable table row size of 8060 bytes"), std::string::npos)
        << m_lines[0];
    EXPECT_FALSE(Exists("QEL_EXP_6"));
}

TEST_P(XmlBulkLoadTest, IndexNamesFitWhereverTheTableNameFits) {
    // The longest staging names of an export: the most digits the key column (decimal(18,5))
    // holds, and the six decimals of the key's text. Oracle takes names of 30 characters.
    for (const char* table : {"QEL_EXP_9999999999999_999990", "QEL_XEXP_9999999999999_999990",
                              "QEL_HEXP_9999999999999_999990"}) {
        // Names the table in each failure message, as the checks are the same for all three.
        SCOPED_TRACE(table);
        EXPECT_EQ(Load(Schema(table, {{"QELKEY", "numeric(18,5)"},
                                      {"PARENT_QELKEY", "numeric(18,5)"},
                                      {"CHILD_QELKEY", "numeric(18,5)"},
                                      {"IDENT", "varchar(40)"}}),
                       Data("<ROW><QELKEY>1</QELKEY><IDENT>a</IDENT></ROW>\r\n")),
                  0)
            << testing::PrintToString(m_lines);
        // The longest name has 29 characters (9 for QEL_HEXP_, 13 digits, an underscore, 6
        // decimals), so an index name cannot simply be the table's name with a column's name
        // added.
        EXPECT_LE(std::string(table).size(), 30u);
        const std::vector<std::string> indexes = IndexNames(table);
        // One index each for PARENT_QELKEY, CHILD_QELKEY, IDENT, QEL_IMP_CHANGED and
        // QEL_MARK_FLAG. The tables of earlier rounds are still there, so index names must also
        // differ from table to table, as SQLite keeps them unique within a database.
        EXPECT_EQ(indexes.size(), 5u);
        for (const std::string& index : indexes)
            EXPECT_LE(index.size(), 30u) << index;
    }
    EXPECT_EQ(Rows("SELECT IDENT FROM QEL_HEXP_9999999999999_999990"), "a");
}

// A read, lock or write of the database that fails at any point of a load is the database's
// failure, not a refusal of the package: the load answers -3, leaves no table of its own behind and
// runs whole again; a table that was there stays as it was, also when the read that looks for it
// fails.
TEST_P(XmlBulkLoadTest, ALoadTheDatabaseFailsRunsAgain) {
    // This table exists throughout and its row 8 must survive every fault; QEL_EXP_9 is the one
    // made anew in each round.
    const std::string there = Schema("QEL_EXP_8", kElementColumns);
    ASSERT_EQ(Load(there, Data("<ROW><QELKEY>8</QELKEY></ROW>")), 0);
    const std::string schema = Schema("QEL_EXP_9", kElementColumns);
    const std::string data = Data("<ROW><QELKEY>1</QELKEY></ROW><ROW><QELKEY>2</QELKEY></ROW>");
    using Kind = testsupport::FaultVfs::Operation;
    // Counts the loads a fault has made fail, to prove at the end that faults reached the loader
    // at all.
    int failed = 0;
    const std::pair<Kind, const char*> kinds[] = {
        {Kind::Read, "read"}, {Kind::Lock, "lock"}, {Kind::Write, "write"}};
    for (const auto& [kind, name] : kinds) {
        // Moves the fault one operation further in each round until a load gets by without meeting
        // it, which means every operation of that kind has had its turn. The bound only keeps the
        // loop from running on.
        for (int n = 1; n < 200; ++n) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(n) + " failing");
            m_disk.Arm(kind, n);
            const int loaded = Load(schema, data);
            // Taken before the fault is armed again, so that it tells of the load into QEL_EXP_9
            // alone.
            const bool fired = m_disk.Fired();
            m_disk.Arm(kind, n);
            const int existing = Load(there, Data("<ROW><QELKEY>9</QELKEY></ROW>"));
            // The checks below use the same database and must not run into a fault themselves.
            m_disk.Arm(kind, 0);
            EXPECT_EQ(Rows("SELECT QELKEY FROM QEL_EXP_8"), "8");
            // The answer is 1 when the table was found in spite of the fault or without meeting
            // it, and -3 when the fault got in the way. A 0 would mean the table was taken for
            // missing.
            EXPECT_TRUE(existing == 1 || existing == -3) << existing;
            // A load may answer 0 although a fault was armed; then it must have loaded both rows.
            if (loaded == 0) {
                EXPECT_EQ(Rows("SELECT QELKEY FROM QEL_EXP_9 ORDER BY QELKEY"), "1;2");
                // Without this the next round would find the table and answer 1.
                Admin()->Execute(CComBSTR(u"DROP TABLE QEL_EXP_9"), nullptr, adCmdText);
            } else {
                ++failed;
                EXPECT_EQ(loaded, -3) << testing::PrintToString(m_lines);
                EXPECT_FALSE(Exists("QEL_EXP_9"));
            }
            if (!fired)
                break;
        }
    }
    // With three kinds of fault, more than 3 failures mean that at least one kind made the load
    // fail at more than one point.
    EXPECT_GT(failed, 3);
    // After all the failures the load still runs whole, which shows that no lock or half-made
    // table is left.
    EXPECT_EQ(Load(schema, data), 0);
}

// Runs each test once per server; the name function puts Oracle or MSSql at the end of the test's
// name in place of a number.
INSTANTIATE_TEST_SUITE_P(Personalities, XmlBulkLoadTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Oracle" : "MSSql");
                         });

} // namespace
