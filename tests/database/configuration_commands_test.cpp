/*
 * Runs the configuration commands against a test database, once per personality, and compares
 * their prepared ADO text and parameters, their return values and the rows they leave behind. The
 * fixture opens one ADO connection and empties CONFIGURATION2. The tests prepare commands on that
 * connection, execute them and read the table back as strings. A command has to be prepared before
 * it is executed, and one test pins what happens when it is not. The commands of a test share the
 * connection and the table, so a row written by the insert is what the select, the key procedure
 * and the purge go on to see.
 */
#include "database/configuration_commands.h"

#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"
#include "support/database_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CComBSTR B(const std::string& text) {
    return CComBSTR(std::string_view(text));
}

// The expected SQL texts below spell this table name out, so a change here has to be made there
// too.
const CComBSTR kTable(u"CONFIGURATION2");

// A command with its prepared ADO Command open to view: its text, type and parameters.
template <class Command> class Visible : public Command {
public:
    using Command::Command;
    // Valid only after Prepare, since it reads the ADO Command directly. The this-> is required:
    // m_command lives in a base that depends on the template parameter, where a plain name would
    // not be looked up.
    std::string Text() { return platform::com::BstrToAnsi(this->m_command->GetCommandText()); }
    LONG Type() { return this->m_command->GetCommandType(); }
    // "name type direction size" per parameter, in order.
    std::vector<std::string> Parameters() {
        std::vector<std::string> described;
        const ParametersPtr parameters = this->m_command->GetParameters();
        for (LONG i = 0; i < parameters->GetCount(); ++i) {
            // Item takes a position or a name in a VARIANT; a LONG selects by position, counted
            // from 0.
            const _ParameterPtr p = parameters->GetItem(CComVariant(i));
            // The quotes keep an unnamed parameter visible: "'' 5 1 0" is an unnamed adDouble (5)
            // input (1) of size 0. Among the other ADO numbers used below, 3 is adInteger and 200
            // adVarChar, while direction 2 is output and 4 the return value.
            described.push_back("'" + platform::com::BstrToAnsi(p->GetName()) + "' " +
                                std::to_string(p->GetType()) + " " +
                                std::to_string(p->GetDirection()) + " " +
                                std::to_string(p->GetSize()));
        }
        return described;
    }
};

// The commands on a database of each personality (true: Oracle).
class ConfigurationCommandsTest : public testing::TestWithParam<bool> {
protected:
    ConfigurationCommandsTest() : m_db(GetParam()) {}
    void SetUp() override {
        // A fatal assertion, because the next line goes through the pointer and would have no
        // object behind it if the creation failed.
        ASSERT_EQ(m_connection.CreateInstance("ADODB.Connection"), S_OK);
        m_connection->Open(B(m_db.ConnectString()), CComBSTR(u""), CComBSTR(u""),
                           adOptionUnspecified);
        // Without the set-up tool's rows: each test writes the rows it reads.
        Run("DELETE FROM CONFIGURATION2");
    }
    void Run(const std::string& statement) {
        // adExecuteNoRecords tells ADO to build no recordset, so this suits only statements whose
        // rows nobody reads.
        m_connection->Execute(B(statement), nullptr, adCmdText | adExecuteNoRecords);
    }
    // "key profile type name value parent" per row in key order, NULL values as "NULL".
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        // The ORDER BY makes the result comparable with a fixed list, since SQL promises no order
        // without it.
        _RecordsetPtr records = m_connection->Execute(
            B("SELECT QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT FROM CONFIGURATION2 ORDER BY "
              "QELKEY"),
            nullptr, adCmdText);
        for (; !records->GetEOF(); records->MoveNext()) {
            std::string row;
            // The bound is the number of columns in the SELECT above; the two must change
            // together.
            for (LONG i = 0; i < 6; ++i) {
                CComVariant value = records->GetFields()->GetItem(CComVariant(i))->GetValue();
                // A NULL variant cannot be converted to a string, so it keeps its type here and is
                // spelled out below. After this step bstrVal is valid for the remaining values.
                if (value.vt != VT_NULL)
                    value.ChangeType(VT_BSTR);
                row += (i ? " " : "") + (value.vt == VT_NULL
                                             ? std::string("NULL")
                                             : platform::com::BstrToAnsi(value.bstrVal));
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Declared before the connection, so that it is destroyed after it: members go in reverse
    // order, and the connection is released while the database object still exists.
    testsupport::TestDatabase m_db;
    _ConnectionPtr m_connection;
};

// Looks at the commands between Prepare and Execute; none of them is run here.
TEST_P(ConfigurationCommandsTest, EachCommandPreparesItsStatementAndParameters) {
    Visible<CInsertCommand> insert(kTable);
    Visible<CUpdateCommand> update(kTable);
    Visible<CDeleteCommand> remove(kTable);
    Visible<CSelectCommand> select(kTable);
    Visible<CGenerateQelKeyCommand> key;
    Visible<CPurgeComannd> purge(kTable);
    insert.Prepare(m_connection);
    update.Prepare(m_connection);
    remove.Prepare(m_connection);
    select.Prepare(m_connection);
    key.Prepare(m_connection);
    purge.Prepare(m_connection);

    // In the column order of the INSERT text, because the ? markers are bound by position and not
    // by name.
    const std::vector<std::string> row = {"'' 5 1 0",    "'' 3 1 0",     "'' 200 1 2",
                                          "'' 200 1 81", "'' 200 1 256", "'' 5 1 0"};
    // The same descriptions in the order of the UPDATE text: the key moves from first to last, as
    // its marker stands in the WHERE clause.
    const std::vector<std::string> updateRow = {row[1], row[2], row[3], row[4], row[5], row[0]};
    struct Case {
        std::string text;
        LONG type;
        std::vector<std::string> parameters;
        std::string wantText;
        LONG wantType;
        std::vector<std::string> wantParameters;
    };
    // The texts, types and parameters are read while this table is built, so it has to come after
    // the Prepare calls.
    const Case kCases[] = {
        {insert.Text(), insert.Type(), insert.Parameters(),
         "INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT) VALUES "
         "(?,?,?,?,?,?)",
         adCmdText, row},
        {update.Text(), update.Type(), update.Parameters(),
         "UPDATE CONFIGURATION2 SET PROFILE = ?, TYPE = ?, NAME = ?, VALUE = ?, PARENT = ? "
         "WHERE QELKEY = ?",
         adCmdText, updateRow},
        {remove.Text(),
         remove.Type(),
         remove.Parameters(),
         "DELETE FROM CONFIGURATION2 WHERE QELKEY = ?",
         adCmdText,
         {"'' 5 1 0"}},
        {select.Text(),
         select.Type(),
         select.Parameters(),
         "SELECT QELKEY FROM CONFIGURATION2 WHERE QELKEY = ?",
         adCmdText,
         {"'' 5 1 0"}},
        {key.Text(),
         key.Type(),
         key.Parameters(),
         "qel_get_qelkey_for_cfg",
         adCmdStoredProc,
         {"'typeOfElement' 3 2 0", "'retval' 5 2 0", "'parentval' 5 1 0", "'nameval' 200 1 80",
          "'layerval' 3 1 0"}},
        {purge.Text(),
         purge.Type(),
         purge.Parameters(),
         "qel_purge_vuv",
         adCmdStoredProc,
         {"'' 3 4 0", "'PATH' 200 1 255", "'PROFILESID' 200 1 255"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.wantText);
        EXPECT_EQ(c.text, c.wantText);
        EXPECT_EQ(c.type, c.wantType);
        EXPECT_EQ(c.parameters, c.wantParameters);
    }
}

TEST_P(ConfigurationCommandsTest, RowCommandsWriteFindAndDeleteRows) {
    CInsertCommand insert(kTable);
    CUpdateCommand update(kTable);
    CDeleteCommand remove(kTable);
    CSelectCommand select(kTable);
    insert.Prepare(m_connection);
    update.Prepare(m_connection);
    remove.Prepare(m_connection);
    select.Prepare(m_connection);

    // The empty value is stored as NULL, and the parent 0.00001 reads back as 1E-05 once it is
    // converted to a string.
    insert.Execute(10, 0, "C", "Root", "", 0.00001);
    insert.Execute(11, 4, "A", "Color", "red", 10);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"10 0 C Root NULL 1E-05", "11 4 A Color red 10"}));

    // The two updates cross the NULL border both ways: row 10 goes from NULL to "x", row 11 from
    // "red" to NULL through an empty value.
    update.Execute(10, 1, "C", "Top", "x", 0.00001);
    update.Execute(11, 4, "A", "Colour", "", 10);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"10 1 C Top x 1E-05", "11 4 A Colour NULL 10"}));

    struct Lookup {
        double key;
        double want;
    };
    // A key that is found comes back itself, and 0 means there is no such row: 11 gives 11, 12
    // gives 0.
    for (const Lookup& l :
         {Lookup{10, 10}, Lookup{11, 11}, Lookup{12, 0}, Lookup{0, 0}, Lookup{-10, 0}}) {
        SCOPED_TRACE(l.key);
        EXPECT_EQ(select.Execute(l.key), l.want);
    }

    remove.Execute(10);
    remove.Execute(99); // no such row: nothing happens
    EXPECT_EQ(Rows(), (std::vector<std::string>{"11 4 A Colour NULL 10"}));

    // A row the server refuses (the key exists) is thrown as a long.
    EXPECT_THROW(insert.Execute(11, 4, "A", "Again", "v", 10), long);
}

TEST_P(ConfigurationCommandsTest, UnpreparedCommandsRefuseToRun) {
    // A command never prepared, and one whose command type the Command refused, run nothing.
    CADOCommand fresh(kTable);
    CADOCommand refused(kTable);
    // 3 is not a command type of its own in ADO, where 1 is text, 2 a table and 4 a stored
    // procedure.
    EXPECT_THROW(refused.Create(m_connection, 3, kTable), long);
    for (CADOCommand* command : {&fresh, &refused}) {
        // Caught by hand rather than with EXPECT_THROW, because the thrown value itself is
        // compared.
        try {
            command->Execute(nullptr, nullptr, adCmdText, nullptr);
            ADD_FAILURE() << "an unprepared command ran";
        } catch (long hr) {
            EXPECT_EQ(hr, E_FAIL);
        }
    }
    // The configuration commands fail as well, except the select, which answers 0; for a key
    // not above 0 it does not even try.
    CDeleteCommand never(kTable);
    EXPECT_THROW(never.Execute(1), long);
    CSelectCommand select(kTable);
    EXPECT_EQ(select.Execute(5), 0);
    EXPECT_EQ(select.Execute(0), 0);
}

TEST_P(ConfigurationCommandsTest, KeyProcedureDrawsOrFindsTheRowKey) {
    CGenerateQelKeyCommand key;
    key.Prepare(m_connection);
    CInsertCommand insert(kTable);
    insert.Prepare(m_connection);

    // 9 is none of the results expected here (0 for new, 1 for found, -1 for failed), so a call
    // that left the variable untouched would show.
    short exists = 9;
    const double root = key.Execute(exists, 0.00001, "Root", 4);
    EXPECT_EQ(exists, 0) << "a new key was drawn";
    EXPECT_GT(root, 0);
    // Drawing a key writes no row to the table. This insert is what lets the later calls find
    // "Root" under its parent and profile.
    insert.Execute(root, 4, "C", "Root", "", 0.00001);

    struct Case {
        const char* name;
        double parent;
        const char* element;
        LONG profile;
        short wantExists;
        bool wantRoot; // the key of the row inserted above, else a new one
    };
    const Case kCases[] = {
        {"the row's own values", 0.00001, "Root", 4, 1, true},
        {"the name in another case", 0.00001, "rOOT", 4, 1, true},
        {"another profile", 0.00001, "Root", 5, 0, false},
        {"another parent", root, "Root", 4, 0, false},
    };
    // Moves up with each new key: the first one drawn in the loop must exceed root, the second
    // must exceed the first.
    double last = root;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        exists = 9;
        const double found = key.Execute(exists, c.parent, c.element, c.profile);
        EXPECT_EQ(exists != 0, c.wantExists != 0);
        if (c.wantRoot) {
            EXPECT_EQ(found, root);
        } else {
            EXPECT_GT(found, last) << "keys are drawn in rising order";
            last = found;
        }
    }

    // Without the first procedure the second one answers.
    Run("DELETE FROM server_procedures WHERE name = 'qel_get_qelkey_for_cfg'");
    // The command was prepared while the procedure was still listed, so the switch to the second
    // one happens within Execute.
    exists = 9;
    EXPECT_EQ(key.Execute(exists, 0.00001, "Root", 4), root);
    EXPECT_EQ(exists, 1);

    // Without a key source no key is had: -1 together with the failure.
    Run("DELETE FROM QELKEY");
    exists = 9;
    // "New" has no row, so a key would have to be drawn; "Root" could still be found. This stays
    // last because the key source is now empty.
    EXPECT_THROW(key.Execute(exists, 0.00001, "New", 4), long);
    EXPECT_EQ(exists, -1);
}

TEST_P(ConfigurationCommandsTest, PurgeDeletesTheSubtreeInTheListedProfiles) {
    // Global profile 0: /A/B with B's child C; profile 7: an attribute of B, its own row of B
    // below the global A with an attribute, a sibling D; profile 12: an attribute of C; profile
    // 9: an attribute of B.
    for (const char* row :
         {"1, 0, 'C', 'Root', NULL, 0.00001", "2, 0, 'C', 'A', NULL, 1", "3, 0, 'C', 'B', NULL, 2",
          "4, 0, 'C', 'C', NULL, 3", "5, 7, 'A', 'Color', 'red', 3", "6, 7, 'C', 'B', NULL, 2",
          "7, 7, 'A', 'Size', '3', 6", "8, 7, 'C', 'D', NULL, 2", "9, 12, 'A', 'Deep', 'x', 4",
          "10, 9, 'A', 'Kept', 'y', 3"})
        Run(std::string("INSERT INTO CONFIGURATION2 VALUES (") + row + ")");
    CPurgeComannd purge(kTable);
    purge.Prepare(m_connection);

    // Rows 5, 6, 7 and 9 go: 5 hangs on the global B, 6 is profile 7's own B with 7 below it, and
    // 9 hangs on C deeper down. Row 8 is outside the path, row 10 is in an unlisted profile, and
    // the lower-case path still matches.
    EXPECT_NE(purge.Execute("/a/b", {7, 12}), 0);
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"1 0 C Root NULL 1E-05", "2 0 C A NULL 1", "3 0 C B NULL 2",
                                        "4 0 C C NULL 3", "8 7 C D NULL 2", "10 9 A Kept y 3"}));
    struct Case {
        const char* path;
        std::vector<int> profiles;
    };
    // Three ways to match nothing: the same purge repeated, a path that does not exist although
    // its profiles have rows, and an empty profile list.
    for (const Case& c : {Case{"/A/B", {7, 12}}, Case{"/A/X", {0, 7, 9}}, Case{"/A/B", {}}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(purge.Execute(c.path, c.profiles), 0) << "nothing left to delete";
    }
    EXPECT_EQ(Rows().size(), 6u);
}

// The returned strings end the test names, so they must differ and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Personalities, ConfigurationCommandsTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
