// A folder's text lists on both personalities: the built-in account lists with the dictionary's
// texts, the web root views, document types, substituted texts, database lists kept in the
// folder they read, configuration lists, the selection file and every fallback to it, with the
// traces and error lines.
#include "dataobjects/vantrel_folder.h"

#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "session/demo_session_on_database.h"
#include "session/services_on_database.h"
#include "support/log_lines.h"
#include "support/shipped_texts_here.h"
#include "support/temp_dir.h"
#include "support/unrecorded_config.h"
#include "types/object_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using logintest::B;
using testsupport::LogMessages;

// The bool parameter chooses the personality and goes straight to the base constructor, so every
// test of the suite runs under both.
class FolderTextLists : public logintest::DemoSessionOnDatabase,
                        public testing::WithParamInterface<bool> {
protected:
    FolderTextLists() : DemoSessionOnDatabase(GetParam()) {}
    void SetUp() override {
        MakeDatabase(true);
        // With PRICE>1 the rows Valve (5) and Pump (10) qualify and Axle (0.5) does not. Valve is
        // inserted before Pump, so the expected order Pump, Valve shows sorting by title and not
        // by insertion.
        Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, PRICE) VALUES (1, 'Valve', 5)");
        Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, PRICE) VALUES (2, 'Pump', 10)");
        Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, PRICE) VALUES (3, 'Axle', 0.5)");
        // A table without read rights.
        Run("CREATE TABLE TL_PARTS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME varchar(40))");
        Run("INSERT INTO TL_PARTS (QELKEY, NAME) VALUES (1, 'Nut')");
        Run("INSERT INTO TL_PARTS (QELKEY, NAME) VALUES (2, 'Screw')");
        Run("INSERT INTO TL_PARTS (QELKEY, NAME) VALUES (3, 'Bolt')");
        // Loaded files stay for the process: each test names its own by its folder.
        m_lists = (std::filesystem::current_path() / "lists.lst").string();
        // The number under a heading counts the lines that belong to the list, blank ones
        // included. The four lines of COLOURS come back as "red", one blank, two blanks and
        // "blue": trailing blanks after red are dropped, and an empty line becomes a single blank.
        testsupport::WriteFile(m_lists, "[COLOURS]\n4\nred   \n\n  \nblue\n"
                                        "[DENYLOGINX]\n1\nnot built in\n");
        testsupport::CopyShippedTextsHere();
        // The steps below need the logged-in session, so a fatal failure in the login ends the
        // set-up here.
        ASSERT_NO_FATAL_FAILURE(LogInDemo());
        // The folder types name the selection file; the demo document type carries IsManual.
        Configure("Folders/DEMO_DOCUMENT", {{"Selection", m_lists}});
        Configure("Folders/ELEMENT", {{"Selection", m_lists}});
        Configure("FolderStructure/Lists", {{"1", "DEMO_DOCUMENT"}});
        Configure("DocumentTypes/DEMODOC", {{"IsManual", "1"}});
        Configure("Lists/Colours/Red", {{"Value", "red"}});
        // Green has no Value attribute and must be missing from the expected lists. Red is
        // configured before Blue, yet the lists read blue, red.
        Configure("Lists/Colours/Green", {});
        Configure("Lists/Colours/Blue", {{"Value", "blue"}});
        // The model is replaced after the Configure calls, so the new one is constructed when
        // their attributes are already in place.
        delete m_session->GetObjectModel();
        new CObjectModel(m_session.p); // registers itself with the session, which owns it
    }

    // Writes the attributes under the path through the unrecorded configuration access. A failed
    // ASSERT returns from this helper alone, so the calling test goes on, with the path in its
    // report.
    void Configure(const std::string& path,
                   const std::vector<std::pair<std::string, std::string>>& attributes) {
        ASSERT_TRUE(testsupport::Unrecorded(*m_session, [&](Configuration& configuration) {
            return testsupport::SetComponentAttributes(configuration, "/QEL:vuv", path, attributes);
        })) << path;
    }
    // List and Cached both look the folder up anew, and the cache checks depend on the two
    // reaching the same cache.
    CVantrelFolder* Folder(const char* name) {
        CVantrelFolder* folder = m_session->GetFolderByName(name);
        EXPECT_NE(folder, nullptr) << name;
        return folder;
    }
    // Asks the folder for the list and returns it as narrow text. The BSTR belongs to the caller
    // and is freed after the conversion.
    std::string List(const char* folder, const std::string& id) {
        BSTR list = nullptr;
        // An arbitrary start value that shows whether the call writes to its output parameter; it
        // must still be there afterwards.
        LONG selected = -7;
        EXPECT_EQ(Folder(folder)->GetTextListFromID(B(id), &selected, &list), S_OK) << id;
        EXPECT_EQ(selected, -7) << "the selected item is not written";
        const std::string text = platform::com::BstrToAnsi(list);
        SysFreeString(list);
        return text;
    }
    // Looks into the cache directly. Going through List instead would build the list and so could
    // not tell whether it had been held.
    bool Cached(const char* folder, const std::string& id) {
        std::string list;
        return Folder(folder)->GetTextListCache().Get(id, list);
    }

    std::string m_lists;
};

// Entries are written as value, bar, text, one to a line, and an empty line closes the list. The
// first entry has a blank as its value. DENYLOGIN without a qualifier gives the same list as
// DENYLOGIN:user, while the group form has another first text.
constexpr const char* kUserDenyLogin = " |derive from group\n0|Web + Local\n1|Web\n2|Local\n"
                                       "3|no login\n\n";

TEST_P(FolderTextLists, EveryKindOfIdAsTheTableSaysWithItsTrace) {
    // Switches the traces on: 47 is 15 plus 32, and the value 15 set at the end of the test lacks
    // that 32.
    m_session->GetEnvironment().exec("_QEL_TEST_=47");
    // Two ids need a closer look. DENYLOGINX merely begins like a built-in id and must be served
    // from the selection file. SEL evaluates its expression, so 1+2 yields "3" without a closing
    // line break.
    struct Case {
        const char* id;
        const char* list;
        // Whether the asking folder ELEMENT holds the list afterwards. The DB row says false
        // because that list is kept in DEMO_DOCUMENT, the folder it reads.
        bool cached;
        int code;          // the trace line's code, 0 for none
        // The marker %LISTS% stands where the path of the selection file belongs, which is known
        // only at run time. A null pointer skips the comparison of the text, but one line with the
        // code is still required.
        const char* trace; // the trace line
    } const kCases[] = {
        {"DENYLOGIN:group", " |not definied\n0|Web + Local\n1|Web\n2|Local\n3|no login\n\n", true,
         2502, "Selection with id DENYLOGIN:group successfully substituted."},
        {"DENYLOGIN:user", kUserDenyLogin, true, 2502,
         "Selection with id DENYLOGIN:user successfully substituted."},
        {"DENYLOGIN", kUserDenyLogin, true, 2502,
         "Selection with id DENYLOGIN successfully substituted."},
        {"FORCEOFFICE:Group", " |not definied\n0|Nein\n1|Ja\n\n", true, 2502,
         "Selection with id FORCEOFFICE:Group successfully substituted."},
        {"CHANGEPWD", " |Nein\n1|Ja\n\n", true, 2502,
         "Selection with id CHANGEPWD successfully substituted."},
        {"DENYLOGINX", "not built in\n", true, 2504,
         "Selection with id DENYLOGINX found 1 entries in selection file %LISTS%."},
        {"DTY:IsManual", "DEMODOC|Demo document\n", true, 2501,
         "Selection with id DTY:IsManual found 1 entries in document types."},
        {"DTY:Ext0=txt", "DEMODOC|Demo document\n", true, 2501,
         "Selection with id DTY:Ext0=txt found 1 entries in document types."},
        {"SEL:#(== 1+2)", "3", true, 4711, "Selection: 3."},
        {"COLOURS", "red\n \n  \nblue\n", true, 2504, nullptr},
        {"DB:DEMO_DOCUMENT,TITLE,PRICE>1", "Pump\nValve\n", false, 2502,
         "Selection with id DB:DEMO_DOCUMENT,TITLE,PRICE>1 found 2 entries in database table."},
        {"CFG:Lists,Colours,Value", "blue\nred\n", true, 2503,
         "Selection with id CFG:Lists,Colours,Value found 2 entries in configuration."},
    };
    for (const Case& c : kCases) {
        // The log is removed before each request, so the count below covers this id alone.
        std::remove("errlog.err");
        EXPECT_EQ(List("ELEMENT", c.id), c.list) << c.id;
        EXPECT_EQ(Cached("ELEMENT", c.id), c.cached) << c.id;
        const std::vector<std::string> lines = LogMessages(c.code);
        // Fatal on purpose, because the first element is read next.
        ASSERT_EQ(lines.size(), 1u) << c.id;
        if (c.trace != nullptr) {
            std::string want = c.trace;
            // The marker is seven characters long, which is the length replaced by the path.
            const std::size_t at = want.find("%LISTS%");
            if (at != std::string::npos)
                want.replace(at, 7, m_lists);
            EXPECT_EQ(lines[0], want) << c.id;
        }
    }
    // Without the trace bits nothing is traced.
    std::remove("errlog.err");
    m_session->GetEnvironment().exec("_QEL_TEST_=15");
    // The suffix makes this an id not asked before, so the list is really built and could have
    // been traced. An id already held would be answered from the cache.
    EXPECT_EQ(List("ELEMENT", "CHANGEPWD:x"), " |Nein\n1|Ja\n\n");
    EXPECT_TRUE(LogMessages(2502).empty());
}

TEST_P(FolderTextLists, IdsAreOneCacheEntryWhateverTheirCase) {
    // Asked in lower case and then looked up in upper case; both must reach one entry.
    EXPECT_EQ(List("ELEMENT", "denylogin"), kUserDenyLogin);
    EXPECT_TRUE(Cached("ELEMENT", "DENYLOGIN"));
    // A list held for the id answers without being built again.
    Folder("ELEMENT")->GetTextListCache().Put("DenyLogin", "kept\n");
    // The text "kept" exists nowhere but in the cache, where a third spelling of the id replaced
    // the built list.
    EXPECT_EQ(List("ELEMENT", "DENYLOGIN"), "kept\n");
}

TEST_P(FolderTextLists, WebRootViewsAreTheViewsMarkedTrue) {
    // An empty list made by the folder is two line breaks, unlike the empty string that a missing
    // item of the selection file gives.
    EXPECT_EQ(List("ELEMENT", "WEBROOTVIEWS:"), "\n\n") << "no view is marked";
    Configure("GUIViews/Start", {{"isWebRootView", "true"}});
    Configure("GUIViews/Hidden", {{"isWebRootView", "FALSE"}});
    Configure("GUIViews/Plain", {});
    Configure("GUIViews/Web", {{"isWebRootView", "TRUE"}});
    // The new views do not show yet: the list held from the first request still answers, and
    // changing the configuration does not drop it.
    EXPECT_EQ(List("ELEMENT", "WEBROOTVIEWS:"), "\n\n") << "the list was kept";
    // A different id bypasses the held list. Start ("true") and Web ("TRUE") qualify, so the case
    // of the value does not matter; Hidden is marked FALSE and Plain has no mark.
    EXPECT_EQ(List("ELEMENT", "WebRootView:x"), "Start\nWeb\n\n");
}

TEST_P(FolderTextLists, DatabaseListsLiveInTheFolderTheyRead) {
    // The criterion carries an ORDER BY without any substitution. That is reported as an error,
    // yet the list is still delivered.
    const std::string id = "DB:DEMO_DOCUMENT,TITLE,PRICE>1 ORDER BY TITLE";
    EXPECT_EQ(List("ELEMENT", id), "Pump\nValve\n");
    // The line names ELEMENT, the folder that was asked, although the list itself is stored with
    // DEMO_DOCUMENT.
    EXPECT_EQ(LogMessages(2034),
              std::vector<std::string>{"ELEMENT:no ORDER BY allowed in textlistid without ## "
                                       "Variables, error in GetTextListFromID(\"DEMO_DOCUMENT\","
                                       "...)"});
    EXPECT_FALSE(Cached("ELEMENT", id));
    EXPECT_TRUE(Cached("DEMO_DOCUMENT", id));
    // A second folder asking is answered from the named folder's cache.
    Folder("DEMO_DOCUMENT")->GetTextListCache().Put(id, "from the cache\n");
    // The replaced text proves that the database is not read again, whichever of the two folders
    // is asked.
    EXPECT_EQ(List("ELEMENT", id), "from the cache\n");
    EXPECT_EQ(List("DEMO_DOCUMENT", id), "from the cache\n");

    // A data sync of the read folder drops its lists.
    EXPECT_EQ(Folder("DEMO_DOCUMENT")->DBDataSyncOne("DEMO_DOCUMENT", 3, "QELKEY=1"), 0);
    EXPECT_FALSE(Cached("DEMO_DOCUMENT", id));
    // After the sync the text put into the cache is gone, and the list is built again from the
    // unchanged rows.
    EXPECT_EQ(List("ELEMENT", id), "Pump\nValve\n");
    EXPECT_TRUE(Cached("DEMO_DOCUMENT", id));

    // An expression with record substitution substitutes each record and sets no sort field.
    EXPECT_EQ(List("ELEMENT", "DB:DEMO_DOCUMENT,#(TITLE) (#(QELKEY:n1.0),x),QELKEY=2"),
              "Pump (2,x)\n");
    // Counted here because the requests above have already logged such lines. The comparison at
    // the end shows that the ORDER BY lists with substitution add none.
    const std::size_t orderLines = LogMessages(2034).size();
    m_session->GetEnvironment().exec("NAME=part");
    // $(NAME) is taken from the environment and not from the column of that name, so the rows with
    // keys 2 and 3 both read "part". Equal entries are not merged.
    EXPECT_EQ(List("ELEMENT", "DB:TL_PARTS,$(NAME),QELKEY>1"), "part\npart\n");
    EXPECT_TRUE(LogMessages(2032).empty());
    // With substitution the criterion keeps its order, which the database takes; where a
    // read-rights clause encloses the criterion, its ORDER BY moves behind the clause.
    EXPECT_EQ(List("ELEMENT", "DB:TL_PARTS,#(NAME),QELKEY>1 ORDER BY NAME"), "Bolt\nScrew\n");
    EXPECT_EQ(List("ELEMENT", "DB:DEMO_DOCUMENT,#(TITLE),QELKEY>1 ORDER BY TITLE DESC"),
              "Pump\nAxle\n");
    // A statement the database refuses would have left a 2032 line, so this also covers the moved
    // ORDER BY.
    EXPECT_TRUE(LogMessages(2032).empty());
    EXPECT_EQ(LogMessages(2034).size(), orderLines) << "only lists without substitution";
}

TEST_P(FolderTextLists, SelectionFileItems) {
    // The lower-case id finds the upper-case heading of the file.
    EXPECT_EQ(List("DEMO_DOCUMENT", "colours"), "red\n \n  \nblue\n");
    // An item missing from an existing file gives an empty string, while a folder without a file
    // gives two line breaks.
    EXPECT_EQ(List("DEMO_DOCUMENT", "NOT_IN_THE_FILE"), "");
    // A folder type without a selection file gives an empty list that is not kept.
    EXPECT_EQ(List("VTL_LOG", "COLOURS"), "\n\n");
    EXPECT_FALSE(Cached("VTL_LOG", "COLOURS"));
    EXPECT_EQ(LogMessages(2031), std::vector<std::string>{"VTL_LOG:Property \"Selection\" unknown, "
                                                          "error in GetTextListFromID(\"COLOURS\","
                                                          "...)"});
}

TEST_P(FolderTextLists, BadIdsFallBackToTheSelectionFileWithTheirLines) {
    // An id of the wrong shape goes on to the selection file. In ISNULL(TITLE,X the comma lies
    // inside an open parenthesis and separates nothing, so the criterion is missing.
    // DB:NO_SUCH_FOLDER,TITLE, is complete with an empty criterion and therefore gets as far as
    // the folder lookup, which logs the failure.
    struct Case {
        const char* id;
        int code;         // the error line's code, 0 for none
        const char* line; // the error line
    } const kCases[] = {
        {"DTY:=X", 2502,
         "Selection with id DTY:=X invalid, itemname missing "
         "(DTY:Itemname[=Value])"},
        {"DTY:", 2502, "Selection with id DTY: invalid, itemname missing (DTY:Itemname[=Value])"},
        {"SEL:   ", 0, nullptr},
        {"DB:DEMO_DOCUMENT", 0, nullptr},
        {"DB:DEMO_DOCUMENT TITLE", 0, nullptr},
        {"DB:DEMO_DOCUMENT,ISNULL(TITLE,X", 0, nullptr},
        {"DB:,TITLE,X", 0, nullptr},
        {"DB:NO_SUCH_FOLDER,TITLE,", 2032,
         "ELEMENT:Cannot retrieve Folder \"NO_SUCH_FOLDER\", error in "
         "GetTextListFromID(\"DB:NO_SUCH_FOLDER,TITLE,\",...)"},
        {"DB:DEMO_DOCUMENT,NO_FIELD,", 2032,
         "ELEMENT:Cannot get out data of Folder \"DEMO_DOCUMENT\", error in "
         "GetTextListFromID(\"DB:DEMO_DOCUMENT,NO_FIELD,\",...)"},
        {"DB:DEMO_DOCUMENT,TITLE,NO_FIELD=1", 2032,
         "ELEMENT:Cannot get out data of Folder \"DEMO_DOCUMENT\", error in "
         "GetTextListFromID(\"DB:DEMO_DOCUMENT,TITLE,NO_FIELD=1\",...)"},
        {"DB:DEMO_DOCUMENT,TITLE,1=1) OR (1=1", 2032,
         "ELEMENT:Cannot get out data of Folder \"DEMO_DOCUMENT\", error in "
         "GetTextListFromID(\"DB:DEMO_DOCUMENT,TITLE,1=1) OR (1=1\",...)"},
        {"CFG:Root", 0, nullptr},
        {"CFG:Root,,Description", 0, nullptr},
    };
    for (const Case& c : kCases) {
        std::remove("errlog.err");
        // With the file emptied no id can match a heading in it, so the fallback has to return an
        // empty list.
        testsupport::WriteFile(m_lists, "");
        EXPECT_EQ(List("ELEMENT", c.id), "") << c.id << ": the file holds no such list";
        // The empty answer of the fallback is kept, and with the asking folder, even where the id
        // names another one.
        EXPECT_TRUE(Cached("ELEMENT", c.id)) << c.id;
        // Rows with code 0 leave the log unchecked.
        if (c.code != 0) {
            EXPECT_EQ(LogMessages(c.code), std::vector<std::string>{c.line}) << c.id;
        }
    }
}

TEST_P(FolderTextLists, ConfigurationListsAndTheirFailures) {
    // Backslashes step down through the components, and the children of the last one are listed.
    // Red has no children and gives an empty list. An unknown step ends the descent with a 2033
    // line, and the component reached so far, Colours, is listed.
    struct Case {
        const char* id;
        const char* list;
        bool cached;
        int code;
        const char* line;
    } const kCases[] = {
        {"CFG:Root,Lists\\Colours,Value", "blue\nred\n", true, 0, nullptr},
        {"CFG:Root,Lists\\Colours\\Red,Value", "", true, 0, nullptr},
        {"CFG:Lists,Colours\\NoSuchPart\\Red,Value", "blue\nred\n", true, 2033,
         "ELEMENT:Cannot get out Subcomponent \"NoSuchPart\"!"},
        {"CFG:Lists,Colours,NoSuchAttribute", "", true, 0, nullptr},
        {"CFG:NoSuchKeyword,Folders,Description", "\n\n", false, 2032,
         "ELEMENT:Cannot get out Configuration Keyword \"NoSuchKeyword\" unknown, allowed are "
         "VIEW_DEFINITION, FOLDER, FOLDER_STRUCTURE, FILE_TYPE, FILE_TYPE_STRUCTURE, ENTITY_TYPE, "
         "ENTITY_TYPE_STRUCTURE, APPLICATION_TYPE, APPLICATION_TYPE_STRUCTURE, STATUS"},
    };
    for (const Case& c : kCases) {
        std::remove("errlog.err");
        EXPECT_EQ(List("ELEMENT", c.id), c.list) << c.id;
        // A list that is merely empty is kept, but the answer to an unknown keyword is not.
        EXPECT_EQ(Cached("ELEMENT", c.id), c.cached) << c.id;
        if (c.code != 0) {
            EXPECT_EQ(LogMessages(c.code), std::vector<std::string>{c.line}) << c.id;
        }
    }
}

// testing::Bool supplies false and true, and the name function labels the two runs.
INSTANTIATE_TEST_SUITE_P(Personalities, FolderTextLists, testing::Bool(),
                         servicestest::PersonalityName);

} // namespace
