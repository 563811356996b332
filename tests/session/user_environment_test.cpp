/*
 * Checks how a session reads and writes its environment and configuration: the argument built for
 * the user administration, the dump of the configuration table, and the text and trace files. The
 * argument test needs no session: it builds the string and runs its criterion through a QELENV
 * expansion. The tests on the UserEnvironment fixture use a database and compare a session before
 * and after login or before and after a call. The last test works with a bare session and looks at
 * the files left in the working folder.
 */
#include "session/user_administration_argument.h"
#include "session/views_on_database.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Two escapes meet here: a quote is doubled for the SQL literal and a dollar sign for the later
// environment expansion. In "$USERID'')--" the two quotes become four, so the bracket and the
// dashes stay inside the literal. Null statements leave nothing behind "___Environment ".
TEST(UserAdministrationArgument, TheUserIdStaysInsideItsLiteral) {
    struct Case {
        const char* user;
        const char* statements;
        const char* argument;
        const char* expanded; // the criterion as the environment expansion leaves it
    } const kCases[] = {
        {"O'Brien$1", "LANG=en",
         "db=Folder_UserAdministration \"UPPER(USERID)=UPPER('O''Brien$$1')\" ___Environment "
         "LANG=en",
         "UPPER(USERID)=UPPER('O''Brien$1')"},
        {"DEMO", nullptr,
         "db=Folder_UserAdministration \"UPPER(USERID)=UPPER('DEMO')\" ___Environment ",
         "UPPER(USERID)=UPPER('DEMO')"},
        {"$USERID'')--", "A=1",
         "db=Folder_UserAdministration \"UPPER(USERID)=UPPER('$$USERID'''')--')\" "
         "___Environment A=1",
         "UPPER(USERID)=UPPER('$USERID'''')--')"},
    };
    QELENV environment;
    // Set to another value on purpose: a dollar sign that was not doubled would expand to "someone
    // else" and change the criterion.
    environment.put("USERID=someone else");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.user);
        const std::string argument =
            session::UserAdministrationForRelaArgument(c.user, c.statements);
        EXPECT_EQ(argument, c.argument);
        // The criterion stands between the first two double quotes; the expansion must turn each
        // "$$" back into one "$".
        const std::string criterion = argument.substr(argument.find('"') + 1);
        EXPECT_EQ(environment.expand(criterion.substr(0, criterion.find('"')).c_str()), c.expanded);
    }
}

// Adds nothing to the base; it gives these tests a suite name of their own.
class UserEnvironment : public viewtest::ViewsOnDatabase {};

TEST_F(UserEnvironment, DumpConfigurationWritesTheTableRows) {
    CComPtr<CVANTRELUser> before = Session(m_made.ini_file);
    // Before the login the dump is refused, and no empty file may be left behind.
    EXPECT_FALSE(before->DumpConfiguration("before.txt"));
    EXPECT_FALSE(std::filesystem::exists("before.txt"));

    CComPtr<CVANTRELUser> session = LoggedIn();
    EXPECT_FALSE(session->DumpConfiguration("no-such-folder/dump.txt"));
    ASSERT_TRUE(session->DumpConfiguration("dump.txt"));
    // Each line: key, profile, type, name, value, parent, tab-separated. The views' rows hang
    // below "QEL:vuv", which hangs below "Root".
    std::istringstream lines(testsupport::ReadFile("dump.txt"));
    // Holds rows of type "C" only; of two rows with the same name the later one wins.
    std::map<std::string, std::vector<std::string>> byName;
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        // getline yields nothing for an empty field at the very end of a line, so the count of six
        // below also demands that every row names a parent.
        for (std::string field; std::getline(parts, field, '\t');)
            fields.push_back(field);
        ASSERT_EQ(fields.size(), 6u) << line;
        if (fields[2] == "C")
            byName[fields[3]] = fields;
    }
    // Checked first, because operator[] on a missing name would add an empty vector and the
    // indexes below would run past its end.
    for (const char* name : {"Root", "QEL:vuv", "GUIViews"})
        ASSERT_TRUE(byName.count(name)) << name;
    // The sixth field of a row holds the key, the first field, of the row it hangs below.
    EXPECT_EQ(byName["GUIViews"][5], byName["QEL:vuv"][0]);
    EXPECT_EQ(byName["QEL:vuv"][5], byName["Root"][0]);
    EXPECT_EQ(byName["GUIViews"][1], "2");
}

TEST_F(UserEnvironment, UserAdministrationStatementsLeaveTheSessionAsItWas) {
    CComPtr<CVANTRELUser> session = LoggedIn();
    const std::string before = session->GetEnvString("USERID");
    // Without the user administration's folder in the configuration the statements reach no
    // record; a statement must not run on its own.
    for (const char* statements : {"MARK=1", "", "  ", static_cast<const char*>(nullptr)})
        session->LoadUserAdministrationEnvironment(statements);
    // MARK would be set if "MARK=1" had run on its own; the empty, blank and null statements must
    // leave USERID alone too.
    EXPECT_EQ(session->GetEnvString("MARK"), "");
    EXPECT_EQ(session->GetEnvString("USERID"), before);
}

// Needs neither a login nor a client, hence TEST without the database fixture.
TEST(UserEnvironmentFiles, TextsAndTraceGoToTheirFiles) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    session->DumpUtexTexts(nullptr, 1);
    EXPECT_TRUE(std::filesystem::exists("tex_log.tmp"));
    // A free function that needs no session; the line must be in the file as soon as the call
    // returns, since it is read back at once.
    DBTraceText("one trace line");
    EXPECT_NE(testsupport::ReadFile("dbms_log.txt").find("one trace line"), std::string::npos);
}

} // namespace
