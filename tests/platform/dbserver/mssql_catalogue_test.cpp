// The server's catalogue as the MS SQL dialect queries it: sysobjects with OBJECT_ID and
// OBJECTPROPERTY, syscomments with the kept view texts, and the process list sysprocesses.
#include "platform/dbserver/cp1252_case.h"
#include "server_test_support.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace servertest;

using MSSqlCatalogueTest = ServerTest;

// The rows of a statement's first column.
std::vector<std::string> Column(ServerConnection& connection, const std::string& text) {
    std::vector<std::string> rows;
    StatementRun run(connection, text, {});
    for (; run.has_row(); run.Next()) {
        const unsigned char* value = sqlite3_column_text(run.statement(), 0);
        rows.emplace_back(value ? reinterpret_cast<const char*>(value) : "(null)");
    }
    return rows;
}

std::string ViewText(ServerConnection& connection, const std::string& name, const char* type) {
    std::string text;
    for (const std::string& piece :
         Column(connection, std::string("SELECT cast(ctext as ") + type +
                                "(4000)) FROM syscomments WHERE id = (SELECT OBJECT_ID('" + name +
                                "')) order by colid"))
        text += piece;
    return text;
}

// A connection asks the same names again and again; each answer is the catalogue as it stands,
// whoever changed it since the last question.
TEST_F(MSSqlCatalogueTest, ObjectIdAndPropertiesFollowEveryChangeOfTheCatalogue) {
    auto connection = Open();
    auto other = Open();
    const auto answer = [&] {
        return Single(*connection, "SELECT coalesce(OBJECTPROPERTY(OBJECT_ID('THING'), 'IsView'),"
                                   " -1), coalesce(OBJECTPROPERTY(OBJECT_ID('THING'), "
                                   "'IsProcedure'), -1)") +
               "/" + Single(*connection, "SELECT OBJECTPROPERTY(OBJECT_ID('THING'), 'IsTable')");
    };
    struct Case {
        const char* change;
        ServerConnection* by;
        const char* want; // IsView, then IsTable
    };
    const Case kCases[] = {
        {"SELECT 1", connection.get(), "-1/(null)"},
        {"CREATE TABLE THING (N INT)", other.get(), "0/1"},
        {"DROP TABLE THING", other.get(), "-1/(null)"},
        {"CREATE TABLE THING (N INT)", connection.get(), "0/1"},
        {"DROP TABLE THING", connection.get(), "-1/(null)"},
        {"CREATE VIEW THING AS SELECT 1 AS N", connection.get(), "1/0"},
        {"DROP VIEW THING", connection.get(), "-1/(null)"},
        {"INSERT INTO server_procedures (name) VALUES ('thing')", other.get(), "0/0"},
        {"DELETE FROM server_procedures WHERE name = 'thing'", connection.get(), "-1/(null)"},
        {"INSERT INTO server_procedures (name) VALUES ('Thing')", connection.get(), "0/0"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.change);
        Run(*c.by, c.change);
        EXPECT_EQ(answer(), c.want);
        EXPECT_EQ(answer(), c.want) << "asked again";
    }
}

TEST_F(MSSqlCatalogueTest, ObjectIdReadsOwnersInBracketsAndNamesWithQuotesStayNames) {
    auto connection = Open();
    struct Case {
        const char* name;
        bool found;
    };
    const Case kCases[] = {
        {"QELKEY", true},          {"qelkey", true},         {"dbo.QELKEY", true},
        {"[dbo].QELKEY", true},    {"[dbo].[QELKEY]", true}, {"SALES.dbo.QELKEY", true},
        {"[sales].QELKEY", false}, {"[dbo.QELKEY]", false},  {"OTHER.dbo.QELKEY", false},
        {"[QELKEY", false},        {"dbo.NOSUCH", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Single(*connection, "SELECT OBJECT_ID('" + std::string(c.name) + "')") !=
                      "(null)",
                  c.found);
    }
    // The dialect's query with a name that holds a quote and a bracket, doubled as it doubles
    // them: the statement stays one query and finds nothing.
    EXPECT_EQ(Single(*connection, "select id from sysobjects where id = object_id(N'[x'']]; "
                                  "DROP TABLE QELKEY; --]') and OBJECTPROPERTY(id, "
                                  "N'IsUserTable') = 1"),
              "(no row)");
    EXPECT_NE(Single(*connection, "SELECT OBJECT_ID('QELKEY', 'U')"), "(null)");
}

TEST_F(MSSqlCatalogueTest, SyscommentsGivesTheCreationTextInPiecesOf4000Characters) {
    auto connection = Open();
    // A text of 9000 characters, "ü" among them, so that pieces count characters, not bytes.
    std::string columns;
    for (int i = 0; columns.size() < 9000; ++i)
        columns += ", 'ü" + std::to_string(i) + "' + N'x' AS C" + std::to_string(i);
    const std::string text = "CREATE VIEW dbo.V_DOC AS SELECT QELKEY" + columns + " FROM QELKEY";
    Run(*connection, text + "  -- the comment after the text\n");

    const std::vector<std::string> pieces =
        Column(*connection, "SELECT cast(ctext as nvarchar(4000)) FROM syscomments WHERE id = "
                            "(SELECT OBJECT_ID('dbo.V_DOC')) order by colid");
    ASSERT_EQ(pieces.size(), (CharacterCount(text) + 3999) / 4000);
    EXPECT_GE(pieces.size(), 3u);
    EXPECT_EQ(CharacterCount(pieces[0]), 4000u);
    EXPECT_EQ(ViewText(*connection, "dbo.V_DOC", "nvarchar"), text);
    EXPECT_EQ(ViewText(*connection, "dbo.V_DOC", "varchar"), text);
    EXPECT_EQ(ViewText(*connection, "[dbo].V_DOC", "varchar"), text);
    EXPECT_EQ(ViewText(*connection, "[sales].V_DOC", "varchar"), "");
    // The view itself runs its translation.
    EXPECT_EQ(Single(*connection, "SELECT C1 FROM V_DOC"), "ü1x");

    // Dropped and made anew: only the new text; a view that failed keeps none.
    Run(*connection, "DROP VIEW V_DOC");
    EXPECT_EQ(ViewText(*connection, "dbo.V_DOC", "nvarchar"), "");
    Run(*connection, "create view V_DOC as select 1 AS ONE");
    EXPECT_EQ(ViewText(*connection, "V_DOC", "nvarchar"), "create view V_DOC as select 1 AS ONE");
    // A view of the schema files, made without the server's translation, has SQLite's text.
    connection->ExecuteInternal("CREATE VIEW V_RAW AS SELECT QELKEY FROM QELKEY");
    EXPECT_EQ(ViewText(*connection, "V_RAW", "nvarchar"),
              "CREATE VIEW V_RAW AS SELECT QELKEY FROM QELKEY");
    EXPECT_THROW(Run(*connection, "CREATE VIEW V_BAD AS SELECT 1 AS A; SELECT * FROM NOSUCH"),
                 ServerError);
    EXPECT_EQ(Single(*connection, "SELECT OBJECT_ID('V_BAD')"), "(null)");
    EXPECT_EQ(Single(*connection, "SELECT COUNT(*) FROM server_view_texts WHERE view_name = "
                                  "'V_BAD'"),
              "0");
}

// A connection of another process: it connects with the given names, tells the parent, and
// waits for the parent's word; it then ends without closing anything, as a killed process would.
class OtherProcess {
public:
    explicit OtherProcess(const ConnectRequest& request) {
        if (pipe(m_ready) != 0 || pipe(m_go) != 0)
            throw std::runtime_error("pipe");
        m_pid = fork();
        if (m_pid == 0) {
            char byte = 1;
            auto* connection = new ServerConnection(request); // never closed
            (void)connection;
            if (write(m_ready[1], &byte, 1) != 1)
                _exit(2);
            pollfd wait{m_go[0], POLLIN, 0};
            poll(&wait, 1, 20000);
            _exit(0);
        }
        char byte = 0;
        pollfd wait{m_ready[0], POLLIN, 0};
        m_connected = poll(&wait, 1, 20000) == 1 && read(m_ready[0], &byte, 1) == 1;
    }
    ~OtherProcess() { End(); }

    bool connected() const { return m_connected; }
    void End() {
        if (m_pid <= 0)
            return;
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(m_go[1], &byte, 1);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        for (int fd : {m_ready[0], m_ready[1], m_go[0], m_go[1]})
            close(fd);
    }

private:
    int m_ready[2] = {-1, -1};
    int m_go[2] = {-1, -1};
    pid_t m_pid = -1;
    bool m_connected = false;
};

TEST_F(MSSqlCatalogueTest, SysprocessesListsTheLiveConnectionsOfEveryProcess) {
    ConnectRequest mine = Request();
    mine.application_name = "Vantrel 2008";
    mine.workstation_id = "HOST-A";
    ServerConnection connection(mine);
    EXPECT_EQ(Single(connection, "SELECT HOST_NAME()"), "HOST-A");

    const std::string count = "select count(*) from master.dbo.sysprocesses where "
                              "UPPER(program_name) = UPPER('VANTREL 2008') and hostname != "
                              "HOST_NAME()";
    // Connections from the caller's own host do not count, whatever their number.
    ServerConnection same_host(mine);
    EXPECT_EQ(Single(connection, count), "0");

    ConnectRequest other = mine;
    other.workstation_id = "HOST-B";
    {
        ServerConnection in_process(other);
        EXPECT_EQ(Single(connection, count), "1");
        EXPECT_EQ(Single(connection, "SELECT hostname + '/' + program_name + '/' + loginame "
                                     "FROM sysprocesses WHERE spid = " +
                                         std::to_string(in_process.spid())),
                  "HOST-B/Vantrel 2008/owner");
    }
    EXPECT_EQ(Single(connection, count), "0");

    OtherProcess process(other);
    ASSERT_TRUE(process.connected());
    EXPECT_EQ(Single(connection, count), "1");
    OtherProcess unnamed(Request());
    ASSERT_TRUE(unnamed.connected());
    EXPECT_EQ(Single(connection, count), "1");
    process.End(); // its process ends; its session with it
    EXPECT_EQ(Single(connection, count), "0");

    // Without names a connection is listed under its program's file and this computer's name.
    ServerConnection plain(Request());
    EXPECT_EQ(plain.program_name(), "test_platform_dbserver");
    EXPECT_FALSE(plain.host_name().empty());
    EXPECT_EQ(Single(plain, "SELECT HOST_NAME()"), plain.host_name());
    EXPECT_EQ(Single(connection, "SELECT COUNT(*) FROM sysprocesses"), "4");
}

TEST_F(MSSqlCatalogueTest, LongNamesAreCutTo128CharactersAsTheServerKeepsThem) {
    ConnectRequest request = Request();
    std::string name;
    while (name.size() < 400)
        name += "€Ä";
    request.application_name = name;
    ServerConnection connection(request);
    const std::string listed =
        Single(connection, "SELECT program_name FROM sysprocesses WHERE spid = @@SPID");
    EXPECT_EQ(CharacterCount(listed), 128u);
    EXPECT_EQ(name.compare(0, listed.size(), listed), 0);
}

} // namespace
