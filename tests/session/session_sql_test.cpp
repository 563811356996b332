// One SQL statement and one stored procedure of a script on the context folder's connection (a
// statement without a folder on the default connection), on both personalities: the statement's
// result, the procedure chosen by the call's beginning, the new key in its "%f" form, and what a
// bad call gives.
#include "session/vantrel_user.h"

#include "base/heap_text.h"
#include "services_on_database.h"
#include "support/folder_double.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

namespace {

using servicestest::ServicesOnDatabase;

// The heap text (freed here), or nullopt for null.
std::optional<std::string> Taken(char* text) {
    if (text == nullptr)
        return std::nullopt;
    std::string copy = text;
    str_free(&text);
    return copy;
}

class SessionSql : public ServicesOnDatabase {
protected:
    void SetUp() override {
        ServicesOnDatabase::SetUp();
        Run("INSERT INTO S_DOCS (QELKEY, NAME) VALUES (1, 'one')");
        m_context = Context(nullptr);
        m_otherFolder.setCU(m_session.p);
        m_otherFolder.setIFolder(&m_unknownFolder);
        m_noFolder.setCU(m_session.p);
    }

    std::unique_ptr<VTL_DB_WD> m_context;
    testsupport::FolderDouble m_unknownFolder{std::string("NO_SUCH_FOLDER"), ""};
    VTL_DB_WD m_otherFolder; // a folder the session cannot open
    VTL_DB_WD m_noFolder;    // the session alone
};

INSTANTIATE_TEST_SUITE_P(Personalities, SessionSql, testing::Bool(), servicestest::PersonalityName);

TEST_P(SessionSql, AStatementRunsOnTheFoldersConnection) {
    struct Case {
        const char* what;
        VTL_DB_WD* context;
        const char* statement;
        int result;
        const char* name; // the row's NAME afterwards
    } const kCases[] = {
        {"an update", m_context.get(), "UPDATE S_DOCS SET NAME = 'sql'", 0, "sql"},
        {"an empty statement", m_context.get(), "", -1, "sql"},
        {"no statement", m_context.get(), nullptr, -1, "sql"},
        {"a folder that cannot be had", &m_otherFolder, "UPDATE S_DOCS SET NAME = 'x'", -1, "sql"},
        {"a refused statement", m_context.get(), "UPDATE NO_SUCH_TABLE SET NAME = 'x'", -1, "sql"},
        {"no context: the default connection", nullptr, "UPDATE S_DOCS SET NAME = 'd1'", 0, "d1"},
        {"a context without a folder", &m_noFolder, "UPDATE S_DOCS SET NAME = 'd2'", 0, "d2"},
        {"a refused statement without a folder", &m_noFolder, "UPDATE NO_SUCH_TABLE SET NAME = 'x'",
         -1, "d2"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m_session->ExecuteSQLCommand(c.context, c.statement), c.result);
        EXPECT_EQ(Rows("SELECT NAME FROM S_DOCS"), c.name);
    }
}

TEST_P(SessionSql, TheNewKeyComesInItsDecimalForm) {
    const std::optional<std::string> first =
        Taken(m_session->ExecStoredProcedure(m_context.get(), "qel_generate_qelkey"));
    const std::optional<std::string> second =
        Taken(m_session->ExecStoredProcedure(m_context.get(), "qel_generate_qelkey()"));
    ASSERT_TRUE(first && second);
    const std::regex decimal("[0-9]+\\.[0-9]{6}");
    EXPECT_TRUE(std::regex_match(*first, decimal)) << *first;
    EXPECT_TRUE(std::regex_match(*second, decimal)) << *second;
    EXPECT_GT(std::stod(*second), std::stod(*first));
}

TEST_P(SessionSql, TheCallsBeginningChoosesTheProcedureAndFailuresGiveNull) {
    // The part-structure procedures answer their temporary id on both servers, for a call whose
    // first argument stays empty.
    const std::optional<std::string> sum =
        Taken(m_session->ExecStoredProcedure(m_context.get(), "qel_part_sumstl(, 1, 0)"));
    EXPECT_TRUE(sum.has_value());
    EXPECT_NE(sum.value_or(""), "");

    struct Case {
        const char* what;
        VTL_DB_WD* context;
        const char* call;
    } const kCases[] = {
        {"no call", m_context.get(), nullptr},
        {"an empty call", m_context.get(), ""},
        {"no context", nullptr, "qel_generate_qelkey"},
        {"a folder that cannot be had", &m_otherFolder, "qel_generate_qelkey"},
        {"a procedure that does not exist", m_context.get(), "no_such_procedure(1)"},
        {"the key procedure's name in other case", m_context.get(), "QEL_GENERATE_QELKEY_X"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Taken(m_session->ExecStoredProcedure(c.context, c.call)), std::nullopt);
    }
}

TEST_P(SessionSql, TheCycleCheckHandsBackItsOneCharacterAnswer) {
    // 1 has the child 2.
    Run("INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID) VALUES "
        "(1, 1, 2, 'R')");
    struct Case {
        const char* call; // child, then parent
        const char* answer;
    } const kCases[] = {
        {"qel_recursive_check521(' ',3,1,R,0,1)", "0"},
        {"qel_recursive_check521(' ',2,1,R,0,1)", "1"},
        {"qel_recursive_check521(' ',2,1,OTHER,0,1)", "0"},
        {"qel_recursive_check521(' ',1,2,R,0,1)", "2"},
        {"qel_recursive_check521(' ',3,3,R,0,1)", "2"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Taken(m_session->ExecStoredProcedure(m_context.get(), c.call)), c.answer)
            << c.call;
}

} // namespace
