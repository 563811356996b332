// The console client's "subst" command: its words, and the program run against a fresh database
// substituting through the session, a folder and a record of the folder.
#include "client/client_options.h"
#include "client_program.h"

#include "platform/ado/connection.h"
#include "platform/com/com_bstr.h"
#include "tools/server_connection.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using clienttest::ClientRun;
using clienttest::Describe;
using clienttest::RunClient;

// Parses word lists in this process, without a database or a run of the client. The first table
// holds lines that must parse, the second lines that must be refused. A new rule of the command
// line needs a row in each: the form it allows and the form it stops.
TEST(SubstOptions, TheTextWithAFolderAndACondition) {
    struct Case {
        std::vector<std::string> words;
        const char* text;
        const char* folder;
        const char* condition; // null: none
        // The default lets a row leave the switch out; the last row alone sets it.
        bool dbspec = false;
    };
    // Options may stand before the command word, between it and the text, or after the text: the
    // third row puts --where first and --folder last and still gives text "x", folder "F" and
    // condition "A=1". An empty text counts as a text, so {"subst", ""} parses, while {"subst"} in
    // the second table does not.
    const Case kCases[] = {
        {{"subst", "#(VTLOS)"}, "#(VTLOS)", "", nullptr},
        {{"subst", "--folder", "F", "#(DBNAME)"}, "#(DBNAME)", "F", nullptr},
        {{"--where", "A=1", "subst", "x", "--folder", "F"}, "x", "F", "A=1"},
        {{"subst", ""}, "", "", nullptr},
        {{"subst", "--dbspec", "--folder", "F", "x"}, "x", "F", nullptr, true},
    };
    for (const Case& c : kCases) {
        const ParsedClientOptions parsed = ParseClientOptions(c.words);
        // Has to be an ASSERT: the next line dereferences the options, which a refused line does
        // not have.
        ASSERT_TRUE(parsed.options) << c.text << ": " << parsed.error;
        const ClientOptions& o = *parsed.options;
        EXPECT_EQ(o.command, ClientCommand::kSubst);
        EXPECT_EQ(o.text, c.text);
        EXPECT_EQ(o.folder, c.folder);
        // "(none)" stands for a missing condition on both sides. That keeps it apart from an empty
        // one: a parser that answered "" for no condition would fail here. It also keeps a null
        // pointer out of the string comparison.
        EXPECT_EQ(o.condition.value_or("(none)"), c.condition ? c.condition : "(none)");
        EXPECT_EQ(o.dbspec, c.dbspec);
    }

    struct Refused {
        std::vector<std::string> words;
        const char* error;
    };
    // Two kinds of rule: what subst itself needs (one text, a folder for --where and --dbspec),
    // and that its options are refused with another command. Unlike the text, the folder may not
    // be empty: "" after --folder is told as a missing value.
    const Refused kRefused[] = {
        {{"subst"}, "subst needs a text"},
        {{"subst", "--folder", "F"}, "subst needs a text"},
        {{"subst", "a", "b"}, "too many arguments"},
        {{"subst", "--where", "A=1", "x"}, "--where needs --folder"},
        {{"subst", "--folder", "", "x"}, "--folder needs a value"},
        {{"subst", "x", "--where"}, "--where needs a value"},
        {{"select", "F", "--folder", "G"}, "--folder belongs to subst"},
        {{"login", "--where", "A=1"}, "--where belongs to subst"},
        {{"subst", "--dbspec", "x"}, "--dbspec needs --folder"},
        {{"login", "--dbspec"}, "--dbspec belongs to subst"},
    };
    for (const Refused& r : kRefused) {
        const ParsedClientOptions parsed = ParseClientOptions(r.words);
        ASSERT_FALSE(parsed.options) << r.error;
        // The message is sought as a part, so the parser may put words around it.
        EXPECT_NE(parsed.error.find(r.error), std::string::npos) << parsed.error;
    }
}

TEST(SubstOptions, TheHelpListsTheCommand) {
    const ClientRun help = RunClient({{"--help"}});
    EXPECT_EQ(help.status, 0);
    // The nested brackets say the same as the refusals above: --where and --dbspec stand inside
    // the brackets of --folder because neither is taken without it.
    EXPECT_NE(help.out.find(
                  "vantrel [options] subst [--folder <folder> [--where <condition>] [--dbspec]] "
                  "<text>"),
              std::string::npos)
        << Describe(help);
}

// Gives each test a demo database with one known document, key 1 and title 'Pump'. The tests count
// on both values: TITLE = 'Pump' finds the record, QELKEY = 2 finds none.
class SubstCommand : public clienttest::DemoDatabaseTest {
protected:
    // The base set-up comes first, since the connection is opened from the m_made it leaves. The
    // connection ends with this method, before a test starts the client.
    void SetUp() override {
        DemoDatabaseTest::SetUp();
        _ConnectionPtr connection = tools::OpenServerConnection(m_made);
        connection->Execute(CComBSTR(std::string_view("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE) "
                                                      "VALUES (1, 'Pump')")),
                            nullptr, adCmdText);
    }
};

// Each row is a client run of its own. Status 0 is a printed text, 2 a command line that is
// refused, 7 a folder, selection or record that could not be had; in the last two cases standard
// output must stay empty.
TEST_F(SubstCommand, PrintsTheSubstitutedTextOrTellsTheFailureByItsStatus) {
    struct Case {
        std::vector<std::string> args;
        int status;
        // "" demands that nothing is printed; null would skip the check.
        const char* out; // the whole standard output, or null
        // Null skips the check, so such a row does not claim that standard error is empty.
        const char* err; // a part of standard error, or null
    };
    // In the second row the client receives \x41, which becomes "A", and the unknown $(NOSUCH)
    // becomes nothing: "aAb". A text that starts with #DB_SPECIFIC_ONLY has its DBSpec tokens
    // replaced and no others: #(VTLOS) stays as typed, and so does the prefix. A mark left over is
    // no failure: "a@b" is printed with status 0 and the notice goes to standard error.
    const Case kCases[] = {
        {{"subst", "#(VTLOS)"}, 0, "PLXWIN32\n", nullptr},
        {{"subst", "a#(\\x41)$(NOSUCH)b"}, 0, "aAb\n", nullptr},
        {{"subst", "--folder", "DEMO_DOCUMENT", "#(DBNAME)"}, 0, "DEMO_DOCUMENT\n", nullptr},
        {{"subst", "--folder", "DEMO_DOCUMENT", "#(DBSpec_Len TITLE)"}, 0, "LEN(TITLE)\n", nullptr},
        {{"subst", "--folder", "DEMO_DOCUMENT", "#DB_SPECIFIC_ONLY #(DBSpec_Len TITLE)#(VTLOS)"},
         0,
         "#DB_SPECIFIC_ONLY LEN(TITLE)#(VTLOS)\n",
         nullptr},
        {{"subst", "--folder", "DEMO_DOCUMENT", "--where", "TITLE = 'Pump'",
          "#(DBNAME)/#(nummark)"},
         0,
         "DEMO_DOCUMENT/-1\n",
         nullptr},
        {{"subst", "--folder", "NO_SUCH_FOLDER", "x"}, 7, "", "no folder NO_SUCH_FOLDER"},
        {{"subst", "--folder", "DEMO_DOCUMENT", "--where", "NOSUCH = 1", "x"},
         7,
         "",
         "the selection of DEMO_DOCUMENT failed"},
        {{"subst", "--folder", "DEMO_DOCUMENT", "--where", "QELKEY = 2", "x"},
         7,
         "",
         "no record of DEMO_DOCUMENT"},
        {{"subst"}, 2, "", "subst needs a text"},
        {{"subst", "--where", "QELKEY = 1", "x"}, 2, "", "--where needs --folder"},
        // Through the helper object: pass after pass, the folder's database tokens first with
        // --dbspec, and a mark that stays is told.
        {{"subst", "$(USERID)"}, 0, "demo\n", nullptr},
        {{"subst", "--folder", "DEMO_DOCUMENT", "--dbspec", "#(DBSpec_Len TITLE)/$(USERID)"},
         0,
         "LEN(TITLE)/demo\n",
         nullptr},
        {{"subst", "--folder", "DEMO_DOCUMENT", "--where", "TITLE = 'Pump'", "--dbspec",
          "#(DBSpec_Len TITLE):#(TITLE)"},
         0,
         "LEN(TITLE):Pump\n",
         nullptr},
        {{"subst", "a@b"}, 0, "a@b\n", "vantrel: marks left unresolved"},
        {{"subst", "--dbspec", "x"}, 2, "", "--dbspec needs --folder"},
    };
    for (const Case& c : kCases) {
        const ClientRun run = AsDemo(c.args);
        const std::string what = c.args.back() + "\n" + Describe(run);
        EXPECT_EQ(run.status, c.status) << what;
        if (c.out != nullptr) {
            EXPECT_EQ(run.out, c.out) << what;
        }
        if (c.err != nullptr) {
            EXPECT_NE(run.err.find(c.err), std::string::npos) << what;
        }
    }
}

// A fresh database's answers: the first position below a parent without links, a file of the
// installation folder the client works in, and an attribute of the demo folder's type.
// The environment is UTF-8 like the terminal: a value reaches the session in its code page and
// is printed as it was set; a character outside the code page reads as "?", as in names.
TEST_F(SubstCommand, EnvironmentValuesKeepTheirLetters) {
    // The literals are split after \xBC and \x9F because a hex escape takes every hex digit that
    // follows, and the next letters, "f" and "e", are such digits. "\xA9mega" needs no split, as
    // "m" is none.
    const ClientRun run =
        AsDemo({"subst", "$(COMPUTERNAME)|$(FOO)|$(BAR)"}, {{"COMPUTERNAME", "Pr\xC3\xBC"
                                                                             "f-PC"},
                                                            {"FOO", "Gr\xC3\xBC\xC3\x9F"
                                                                    "e \xE2\x82\xAC"},
                                                            {"BAR", "\xCE\xA9mega"}});
    ASSERT_EQ(run.status, 0) << Describe(run);
    // The two bytes of the Greek letter come back as a single "?", so the replacement is made per
    // character, not per byte.
    EXPECT_EQ(run.out, "Pr\xC3\xBC"
                       "f-PC|Gr\xC3\xBC\xC3\x9F"
                       "e \xE2\x82\xAC|?mega\n")
        << Describe(run);
}

TEST_F(SubstCommand, PositionsFilesAndTypeAttributes) {
    struct Case {
        std::vector<std::string> args;
        const char* out;
    };
    // FindFile answers with the bare file name, without its folder. CFGAttribute is asked with
    // --folder because the attribute is read from that folder's type.
    const Case kCases[] = {
        {{"subst", "#(NextPos 1 10)"}, "10\n"},
        {{"subst", "#(FindFile vantrel.ini)"}, "vantrel.ini\n"},
        {{"subst", "--folder", "ELEMENT", "#(CFGAttribute Description)"},
         "Demo folder of drawings\n"},
    };
    for (const Case& c : kCases) {
        const ClientRun run = AsDemo(c.args);
        EXPECT_EQ(run.status, 0) << c.args.back() << "\n" << Describe(run);
        EXPECT_EQ(run.out, c.out) << c.args.back() << "\n" << Describe(run);
    }
}

TEST_F(SubstCommand, ARecordsFieldsItsIdAndAnExpression) {
    // The demo user's logins are in the event log.
    const ClientRun run = AsDemo({"subst", "--folder", "VTL_LOG", "--where",
                                  "LOG_SOURCE='VTL_LOGIN'", "#(LOG_SOURCE) #(recid) #(== 1+2)"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    // The record's id is not known beforehand, so the pattern asks for any positive number without
    // a leading zero. regex_match covers the whole output: one line, even if several logins meet
    // the condition.
    EXPECT_TRUE(std::regex_match(run.out, std::regex("VTL_LOGIN [1-9][0-9]* 3\n"))) << run.out;
    const ClientRun titled = AsDemo({"subst", "--folder", "DEMO_DOCUMENT", "--where",
                                     "TITLE = 'Pump'", "#(QELKEY:t): #(TITLE:A)#(NOSUCHFIELD)."});
    EXPECT_EQ(titled.status, 0) << Describe(titled);
    // With :t the key 1 reads "1.00000", with :A the title "Pump" reads "PUMP". A field the record
    // lacks gives nothing, so the full stop follows at once.
    EXPECT_EQ(titled.out, "1.00000: PUMP.\n");
}

// Numbers of an element come whole, beyond the 4 and 8 bytes their columns report as length.
TEST_F(SubstCommand, AnElementsNumbersComeWhole) {
    // The values have more digits than their columns report bytes: cut to those lengths,
    // 5000000001 would read 50000000 and 123456789 would read 1234. The first is also too large
    // for a 32-bit integer, so a narrowing on the way would show as well.
    _ConnectionPtr connection = tools::OpenServerConnection(m_made);
    connection->Execute(CComBSTR(u"INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, FILE_SIZE, "
                                 u"FILE_PROPS_DIRTY) VALUES (901, 'DEMO.ITEM', 'Sized', "
                                 u"5000000001, 123456789)"),
                        nullptr, adCmdText);
    const ClientRun run = AsDemo({"subst", "--folder", "ELEMENT", "--where", "NAME = 'Sized'",
                                  "#(FILE_SIZE) #(FILE_PROPS_DIRTY)"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out, "5000000001 123456789\n") << Describe(run);
}

} // namespace
