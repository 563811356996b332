// The general substitution function in a logged-in session: ini values that the configured types
// override, the folder type's attributes, the folder's names, and stored procedures on the
// folder's connection on both personalities.
#include "script/subst_allg.h"

#include "base/heap_text.h"
#include "dataobjects/folder_com_fixture.h"
#include "dataobjects/selection_test_support.h"
#include "script/vtl_db_wd.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

// The demo user logged in on an ini whose CONNECT section also holds COMMANDTIMEOUT=30, and the
// folder F_DOCS of a configured type on DEMO_DOCUMENT.
class SubstAllgConfiguration : public foldercom::LoggedInFolder {
protected:
    // Builds on the state of the base class: its SetUp provides the ini file that is edited here.
    // The order matters. The ini gets its extra key before the session logs in, and the folder
    // type is added before the object model is rebuilt, so that Folder("F_DOCS") finds it.
    void SetUp() override {
        LoggedInFolder::SetUp();
        // A fatal failure inside the base SetUp ends just that function, so it is asked for again
        // here before its results are used.
        ASSERT_FALSE(HasFatalFailure());
        std::string ini = testsupport::ReadFile(m_made.ini_file);
        const std::size_t connect = ini.find("[CONNECT]\n");
        ASSERT_NE(connect, std::string::npos);
        // The heading "[CONNECT]\n" is 10 characters long, so the new line lands directly below it
        // as the first key of the section.
        ini.insert(connect + 10, "COMMANDTIMEOUT=30\n");
        testsupport::WriteFile(m_made.ini_file, ini);
        m_session = LoggedIn();
        ASSERT_NE(m_session.p, nullptr);
        // TITLE holds a call itself, so reading it shows whether an attribute's text is expanded
        // in turn. BLANK exists with an empty value, to tell an empty attribute from a missing
        // one.
        AddFolderType("F_DOCS", 2,
                      {{"DBVIEW", "DEMO_DOCUMENT"}, {"TITLE", "#(DBNAME) title"}, {"BLANK", ""}});
        RebuildObjectModel();
        m_context.setIFolder(Folder("F_DOCS"));
    }
    void TearDown() override {
        // The context is a member and outlives this function, so it is reset before the base class
        // takes down what the folder belongs to.
        m_context.init();
        LoggedInFolder::TearDown();
    }

    // Uses the session's normal list, in which a declined call in parentheses vanishes. Without a
    // second argument there is no working-data context, and so no folder.
    std::optional<std::string> Normal(const char* text, VTL_DB_WD* context = nullptr) {
        return m_session->GetSubstFuncListNormal().Substitute(context, text);
    }

    VTL_DB_WD m_context;
};

// The same call is made before and after CONNECT becomes a configured type: first "30" from the
// ini, then the attribute "7$(SEVEN)", which gives "7" followed by the variable's 7. SEVEN is set
// after the rebuild and still counts, so the reference is resolved when the call is made.
TEST_F(SubstAllgConfiguration, AnAttributeOfTheSectionsTypeOverridesTheIniValue) {
    EXPECT_EQ(Normal("#(INI:CONNECT:COMMANDTIMEOUT)"), "30");
    AddFolderType("CONNECT", 3, {{"COMMANDTIMEOUT", "7$(SEVEN)"}});
    RebuildObjectModel();
    m_session->GetEnvironment().put("SEVEN=7");
    EXPECT_EQ(Normal("#(INI:CONNECT:COMMANDTIMEOUT)"), "77");
    EXPECT_EQ(Normal("#(I CONNECT COMMANDTIMEOUT)", &m_context), "77");
    // Keys the type lacks still come from the ini.
    EXPECT_NE(Normal("#(INI:CONNECT:CONNECTSTRING)").value_or(""), "");
}

TEST_F(SubstAllgConfiguration, TheFolderTypesAttributes) {
    struct Case {
        const char* text;
        std::optional<std::string> want;
    };
    // TITLE expands to "F_DOCS title". The format A puts it in capitals, and s7 skips the seven
    // characters "F_DOCS ", leaving "title". The letters a and b around a call show that it
    // vanished without touching its surroundings.
    const Case kCases[] = {
        {"#(DBNAME)", "F_DOCS"},          {"#(DBView)", "DEMO_DOCUMENT"},
        {"#(DBI:TITLE)", "F_DOCS title"}, {"#(DBINI:TITLE:A)", "F_DOCS TITLE"},
        {"#(DBI TITLE)", "F_DOCS title"}, {"#(DBINI\tTITLE:s7)", "title"},
        {"a#(DBI:BLANK)b", "ab"},         {"a#(DBINI:MISSING)b", "ab"},
        {"a#(DBI:MISSING)b", "ab"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Normal(c.text, &m_context), c.want);
    }
    // Only the "DBINI" forms report a missing attribute.
    EXPECT_EQ(testsupport::LogMessages(4716),
              std::vector<std::string>{
                  "Configuration, at Component \"F_DOCS\" Attribute \"MISSING\" not definied"});
    // Without a working-data context the folder's forms decline.
    EXPECT_EQ(Normal("a#(DBI:TITLE)b"), "ab");
}

using selectiontest::SelectionOnDatabase;

// Runs with a bool parameter that selects the database personality. The folder is set in the
// context because the procedures run on that folder's connection.
class SubstAllgProcedure : public SelectionOnDatabase {
protected:
    void SetUp() override {
        SelectionOnDatabase::SetUp();
        LogIn();
        m_context.setIFolder(Folder());
    }
    void TearDown() override {
        m_context.init();
        SelectionOnDatabase::TearDown();
    }
    std::optional<std::string> Normal(const char* text) {
        return m_session->GetSubstFuncListNormal().Substitute(&m_context, text);
    }
    // The session's command-error variables.
    std::vector<std::string> CommandError() {
        // The four values are read in a fixed order, so that two snapshots can be compared as
        // whole vectors.
        std::vector<std::string> values;
        for (const char* name :
             {"CMD_ERROR_NO", "CMD_ERROR_MESSAGE", "CMD_ERROR_SOURCE", "CMD_ERROR_DESCRIPTION"})
            values.push_back(m_session->GetEnvString(name));
        return values;
    }

    VTL_DB_WD m_context;
};

INSTANTIATE_TEST_SUITE_P(Personalities, SubstAllgProcedure, testing::Bool(),
                         selectiontest::PersonalityName);

TEST_P(SubstAllgProcedure, AProcedureRunsOnTheFoldersConnection) {
    m_session->GetEnvironment().put("PROC=qel_generate_qelkey");
    const std::regex key("[0-9]+\\.[0-9]{6}");
    // Three spellings of one call: the bare name, a quoted name with parentheses behind a blank,
    // and a quoted variable that expands to the name.
    for (const char* text : {"#(YRQSFKT:qel_generate_qelkey)",
                             "#(YRQSFKT: 'qel_generate_qelkey()')", "#(YRQSFKT:\"$(PROC)\")"}) {
        SCOPED_TRACE(text);
        const std::string result = Normal(text).value_or("(none)");
        EXPECT_TRUE(std::regex_match(result, key)) << result;
    }
}

TEST_P(SubstAllgProcedure, AFailingProcedureDeclinesAndLeavesTheCommandErrorAsTheSessionDoes) {
    for (const char* call : {"no_such_procedure(1)", "dbo.p."}) {
        SCOPED_TRACE(call);
        // The direct call on the session supplies the expected error variables; the substitution
        // must then leave the same ones.
        char* direct = m_session->ExecStoredProcedure(&m_context, call);
        EXPECT_EQ(direct, nullptr);
        str_free(&direct);
        const std::vector<std::string> expected = CommandError();
        // Clears the error number left by the direct call, so that the comparison below cannot
        // pass on the old value.
        m_session->GetEnvironment().put("CMD_ERROR_NO=");
        EXPECT_EQ(Normal(("a#(YRQSFKT:" + std::string(call) + ")b").c_str()), "ab");
        EXPECT_EQ(CommandError(), expected);
    }
}

} // namespace
