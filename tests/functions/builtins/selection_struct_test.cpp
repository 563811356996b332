// "___Selection EnumStruct" over elements and their links on both personalities: each element
// once, children before their parent, a down function before them that may keep them out, the
// folder the children are read from, the break and the failures, the depth limit; and the
// condition function isRecordInSelection.
#include "loops_on_database.h"

#include "support/log_lines.h"
#include "support/unreadable_row.h"
#include "types/object_model.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using looptest::Visit;

class SelectionStruct : public looptest::LoopsOnDatabase {
protected:
    // A structure of plain elements: A (10) above B (11) and C (12), both above D (13), which
    // links back to A; a link of A to a missing element (99). Elements whose children lie in
    // other folders: E (20, a drawing, whose type names the identity folder DEMO_DOCUMENT) above
    // document 3; F (30, an item, whose type names the base folder Folder_FolderStructure) above
    // G (31); H (40) above I (41), read from its own folder.
    void SetUp() override {
        LoopsOnDatabase::SetUp();
        // The demo's folder of imports has the key 2, which a case gives an element of its own.
        Run("DELETE FROM ELEMENT WHERE QELKEY = 2");
        for (const auto& [key, name] : std::vector<std::pair<int, const char*>>{
                 {10, "A"}, {11, "B"}, {12, "C"}, {13, "D"}, {31, "G"}, {40, "H"}, {41, "I"}})
            AddElement(key, "T.PLAIN", name);
        AddElement(20, "DEMO.DRAWING", "E");
        AddElement(30, "DEMO.ITEM", "F");
        for (const auto& [parent, child] : std::vector<std::pair<int, int>>{{10, 11},
                                                                            {10, 99},
                                                                            {10, 12},
                                                                            {11, 13},
                                                                            {12, 13},
                                                                            {13, 10},
                                                                            {20, 3},
                                                                            {30, 31},
                                                                            {40, 41}})
            Link(parent, child);
        CObjectModel* model = m_session->GetObjectModel();
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(model->WriteTypeSymbol("DEMO.DRAWING", "IdentityFolder", "DEMO_DOCUMENT", 0));
        ASSERT_TRUE(model->WriteTypeSymbol("DEMO.ITEM", "BaseFolder", "Folder_FolderStructure", 0));
        m_context = Context("ELEMENT");
        Probe("___Each", [this](const Visit& visit) { return visit.key == m_failAt ? 5 : 0; });
        Probe("___Down", [this](const Visit& visit) {
            if (visit.key == m_breakAt) {
                m_client->ScriptNumber("Command", 1);
                m_session->DispatchFunction(visit.context, "___Break_Enum", nullptr, nullptr);
            }
            return visit.key == m_keepOut ? 0 : 1;
        });
        Probe("___Pre");
        Probe("___Post");
    }
    int Selection(const char* argument) {
        return Call(m_context.get(), "___Selection", argument, "PopUpMenu");
    }

    std::unique_ptr<VTL_DB_WD> m_context;
    int m_failAt = 0;  // the element whose function answers 5
    int m_keepOut = 0; // the element whose down function answers 0
    int m_breakAt = 0; // the element whose down function asks for a break
};

TEST_P(SelectionStruct, TheWalkHandlesEachElementOnceAfterItsChildren) {
    struct Case {
        std::vector<int> roots;
        const char* argument;
        int failAt, keepOut, breakAt;
        int result;
        std::vector<std::string> calls;
    } const kCases[] = {
        // A cycle and a shared child each handled once; the missing child is passed over.
        {{10},
         "EnumStruct S ___Each",
         0,
         0,
         0,
         0,
         {"___Each ELEMENT:13", "___Each ELEMENT:11", "___Each ELEMENT:12", "___Each ELEMENT:10"}},
        // A root reached again below another root is not handled twice.
        {{11, 10},
         "EnumStruct S ___Each",
         0,
         0,
         0,
         0,
         {"___Each ELEMENT:12", "___Each ELEMENT:10", "___Each ELEMENT:13", "___Each ELEMENT:11"}},
        // Down runs before the children; answering 0 keeps them out, not the element itself.
        {{10},
         "EnumStruct S Down=___Down ___Each",
         0,
         11,
         0,
         0,
         {"___Down ELEMENT:10", "___Down ELEMENT:11", "___Each ELEMENT:11", "___Down ELEMENT:12",
          "___Down ELEMENT:13", "___Each ELEMENT:13", "___Each ELEMENT:12", "___Each ELEMENT:10"}},
        // The children's folder: the identity folder, the base folder, the element's own.
        {{20, 30, 40},
         "EnumStruct S ___Each",
         0,
         0,
         0,
         0,
         {"___Each DEMO_DOCUMENT:3", "___Each ELEMENT:20", "___Each FOLDER_FOLDERSTRUCTURE:31",
          "___Each ELEMENT:30", "___Each ELEMENT:41", "___Each ELEMENT:40"}},
        // A failing element ends the walk: its parent's function does not run, nor do the roots
        // after it, and the walk answers -1.
        {{10, 40},
         "EnumStruct S ___Each",
         12,
         0,
         0,
         -1,
         {"___Each ELEMENT:13", "___Each ELEMENT:11", "___Each ELEMENT:12"}},
        // A break asked for in a down function ends the walk below it; the parent's function
        // still runs, the next down function ends the walk, and the walk answers 1.
        {{10, 40},
         "EnumStruct S Down=___Down ___Each",
         0,
         0,
         12,
         1,
         {"___Down ELEMENT:10", "___Down ELEMENT:11", "___Down ELEMENT:13", "___Each ELEMENT:13",
          "___Each ELEMENT:11", "___Down ELEMENT:12", "___Each ELEMENT:10", "___Down ELEMENT:40"}},
        // Pre and Post once around the walk, in the caller's context.
        {{40},
         "EnumStruct S Post=___Post ___Each Pre=___Pre",
         0,
         0,
         0,
         0,
         {"___Pre ELEMENT:0", "___Each ELEMENT:41", "___Each ELEMENT:40", "___Post ELEMENT:0"}},
        // An empty selection calls nothing, not even Pre and Post.
        {{}, "EnumStruct S Pre=___Pre Post=___Post ___Each", 0, 0, 0, -1, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument + (" over " + testing::PrintToString(c.roots)));
        NameSelection("S", "ELEMENT", c.roots);
        m_failAt = c.failAt;
        m_keepOut = c.keepOut;
        m_breakAt = c.breakAt;
        ClearCalls();
        EXPECT_EQ(Selection(c.argument), c.result);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(m_session->GetBreakEnum(), 0);
    }
    // With the trace mask a failing element is logged with its key.
    m_session->GetEnvironment().exec("_QEL_TEST_=44");
    NameSelection("S", "ELEMENT", {10});
    m_failAt = 12;
    std::remove("errlog.err");
    EXPECT_EQ(Selection("EnumStruct S ___Each"), -1);
    EXPECT_EQ(testsupport::LogMessages(3689),
              std::vector<std::string>{"call_pub_func_for_each_selection_element(): "
                                       "Selection_EnumStruct() -> 5. RecordQelkey=12.00000"});
}

TEST_P(SelectionStruct, TheArgumentsReachEveryCall) {
    m_session->GetEnvironment().put("MARK=m");
    NameSelection("S", "ELEMENT", {40});
    EXPECT_EQ(Selection("EnumStruct S Pre=___Pre ___Each $ $(MARK) x Down=___Down"), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"___Pre ELEMENT:0", "___Down ELEMENT:40",
                                                 "___Down ELEMENT:41", "___Each ELEMENT:41",
                                                 "___Each ELEMENT:40"}));
    for (const Visit& visit : Visits())
        EXPECT_EQ(visit.argument, "$ m x ") << "one-character words as written";
    EXPECT_EQ(Visits()[1].text, "(null)") << "Down gets no text";
    EXPECT_EQ(Visits()[3].text, "$ m x ") << "the element function gets them as text too";
}

TEST_P(SelectionStruct, WithoutTheLinkFolderTheRootsAreHandledAlone) {
    Run("DROP TABLE XREF_ELEMENT");
    NameSelection("S", "ELEMENT", {10, 40});
    EXPECT_EQ(Selection("EnumStruct S ___Each"), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"___Each ELEMENT:10", "___Each ELEMENT:40"}));
    // A named selection that does not exist.
    ClearCalls();
    std::remove("errlog.err");
    EXPECT_EQ(Selection("EnumStruct Nope Pre=___Pre ___Each"), -1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(testsupport::LogMessages(0),
              std::vector<std::string>{"Could not retrieve a selection by name Nope"});
}

// A link or an element that the database fails to give is no link or child missing: the walk
// ends there with -1 and a line naming the element, instead of passing over part of the
// structure and answering as if it had gone through. A link to no element is still passed over.
TEST_P(SelectionStruct, ALinkThatCannotBeReadEndsTheWalk) {
    // The link of A (10) to C (12).
    ASSERT_EQ(testsupport::MakeUnreadableRow(m_made.database_file, "XREF_ELEMENT", "9000002"),
              SQLITE_OK);
    m_session->GetFolderByName("XREF_ELEMENT")->InvalidateCacheAtRecId(nullptr, -1);
    NameSelection("S", "ELEMENT", {10, 40});
    std::remove("errlog.err");
    EXPECT_EQ(Selection("EnumStruct S ___Each"), -1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"___Each ELEMENT:13", "___Each ELEMENT:11"}));
    EXPECT_EQ(testsupport::LogMessages(3689),
              std::vector<std::string>{"call_pub_func_for_each_selection_element(): "
                                       "Selection_EnumStruct(): a link of the element cannot be "
                                       "read. RecordQelkey=10.00000"});
}

TEST_P(SelectionStruct, AnElementThatCannotBeReadEndsTheWalk) {
    // The selections are named while C (12) can still be read.
    NameSelection("S", "ELEMENT", {10, 40});
    NameSelection("R", "ELEMENT", {12, 40});
    ASSERT_EQ(testsupport::MakeUnreadableRow(m_made.database_file, "ELEMENT", "12"), SQLITE_OK);
    m_session->GetFolderByName("ELEMENT")->InvalidateCacheAtRecId(nullptr, -1);
    struct Case {
        const char* argument;
        std::vector<std::string> calls;
        int code; // the error log's code of the line
        const char* line;
    } const kCases[] = {
        // C below A (10).
        {"EnumStruct S ___Each",
         {"___Each ELEMENT:13", "___Each ELEMENT:11"},
         3689,
         "call_pub_func_for_each_selection_element(): Selection_EnumStruct(): a linked element "
         "cannot be read. RecordQelkey=10.00000"},
        // C as the first root.
        {"EnumStruct R ___Each", {}, 0, "Could not retrieve record 0 of root selection"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        ClearCalls();
        std::remove("errlog.err");
        EXPECT_EQ(Selection(c.argument), -1);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(testsupport::LogMessages(c.code), std::vector<std::string>{c.line});
    }
}

TEST_P(SelectionStruct, AChainDeeperThanTheLimitEndsTheWalk) {
    // Chains of elements 1000, 1001, ... each above the next; the deepest one that the walk
    // takes lies 256 levels below the root.
    struct Case {
        int length;
        int result;
        size_t calls;
        size_t lines;
    } const kCases[] = {{257, 0, 257, 0}, {258, -1, 0, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.length);
        const int root = 1000 * c.length;
        std::vector<std::string> statements;
        for (int i = 0; i < c.length; ++i) {
            statements.push_back(ElementRow(root + i, "T.PLAIN", "chain"));
            if (i > 0)
                statements.push_back(LinkRow(root + i - 1, root + i));
        }
        RunAll(statements);
        NameSelection("S", "ELEMENT", {root});
        ClearCalls();
        std::remove("errlog.err");
        EXPECT_EQ(Selection("EnumStruct S ___Each"), c.result);
        EXPECT_EQ(Calls().size(), c.calls);
        const std::vector<std::string> lines = testsupport::LogMessages(3689);
        ASSERT_EQ(lines.size(), c.lines);
        if (c.lines > 0) {
            EXPECT_EQ(lines[0], "call_pub_func_for_each_selection_element(): "
                                "Selection_EnumStruct() -> -1. RecordQelkey=" +
                                    std::to_string(root + 257) + ".00000");
        }
    }
}

// A link's child key enters the criterion that finds the child as SQL data: a link table whose
// child column holds text with SQL in it (a quote, a condition that is always true) leads to no
// other element.
TEST_P(SelectionStruct, ALinkValueDoesNotWidenTheChildCriterion) {
    Run("DROP TABLE XREF_ELEMENT");
    Run("CREATE TABLE XREF_ELEMENT (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, "
        "PARENT_QELKEY DECIMAL(18,5) NOT NULL, CHILD_QELKEY VARCHAR(80) NOT NULL, "
        "RELATIONSHIP_ID VARCHAR(80) NOT NULL)");
    for (const char* child : {"99 OR 1=1", "99'' OR ''1''=''1", "0 OR 1=1 --"}) {
        SCOPED_TRACE(child);
        Run("DELETE FROM XREF_ELEMENT");
        Run("INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID) "
            "VALUES (1, 40, '" +
            std::string(child) + "', 'TEST.LINK')");
        NameSelection("S", "ELEMENT", {40});
        ClearCalls();
        // The key is no number: the server refuses the comparison, a read that fails ends the
        // walk. What matters here is that no other element is reached.
        EXPECT_EQ(Selection("EnumStruct S ___Each"), -1);
        for (const std::string& call : Calls())
            EXPECT_EQ(call, "___Each ELEMENT:40");
    }
}

TEST_P(SelectionStruct, IsRecordInSelectionByRecordIdOrKey) {
    // VTL_LOG holds the login's row, given a key that an element has too. The demo user's group
    // only reads the log.
    const int key = 5000;
    ASSERT_EQ(Rows("SELECT COUNT(*) FROM VTL_LOG"), "1");
    Run("UPDATE VTL_LOG SET QELKEY = " + std::to_string(key));
    AddElement(key, "T.PLAIN", "same key as the log row");
    NameSelection("ELEMENTS", "ELEMENT", {10, 11});
    NameSelection("LOG", "VTL_LOG", {key});
    NameSelection("DOCS", "DEMO_DOCUMENT", {2});
    struct Case {
        int element;
        const char* condition;
        bool result;
        const char* line; // the 999 line, if any
    } const kCases[] = {
        {10, "isRecordInSelection(\"ELEMENTS\")", true, nullptr},
        {12, "isRecordInSelection(\"elements\")", false, nullptr},
        {key, "isRecordInSelection(\"LOG\")", true, nullptr},
        {10, "isRecordInSelection(\"LOG\")", false, nullptr},
        {11, "isRecordInSelection(\"__MARK__\")", true, nullptr},
        {12, "isRecordInSelection(\"__Mark__\")", false, nullptr},
        {10, "isRecordInSelection(\"\")", false, "isRecordInSelection: selection name empty"},
        {10, "isRecordInSelection(\"Nope\")", false,
         "isRecordInSelection: Could not retrieve selection"},
    };
    NameSelection("MARKED", "ELEMENT", {11, 13});
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.condition + (" on " + std::to_string(c.element)));
        std::unique_ptr<VTL_DB_WD> context = Context("ELEMENT", c.element);
        context->setISelection(Named().Find("MARKED")->GetCurrent());
        std::remove("errlog.err");
        EXPECT_EQ(wd_checkcond(context.get(), c.condition), c.result ? 1 : 0);
        EXPECT_EQ(testsupport::LogMessages(999), c.line != nullptr
                                                     ? std::vector<std::string>{c.line}
                                                     : std::vector<std::string>{});
    }
    // Without a record nothing is in a selection; a document in a selection of documents is
    // found for an element of the same key.
    EXPECT_EQ(wd_checkcond(Context("ELEMENT").get(), "isRecordInSelection(\"ELEMENTS\")"), 0);
    AddElement(2, "T.PLAIN", "same key as document 2");
    EXPECT_EQ(wd_checkcond(Context("ELEMENT", 2).get(), "isRecordInSelection(\"DOCS\")"), 1);
    EXPECT_EQ(wd_checkcond(Context("ELEMENT", 12).get(), "isRecordInSelection(\"DOCS\")"), 0);
    // The temporary entries of "__MARK__" are gone.
    EXPECT_EQ(Named().GetCount("MARKED"), 2);
    long entries = 0;
    Named().ForEach([&](const char*, const char*, long) { return static_cast<int>(++entries); });
    EXPECT_EQ(entries, 4);
}

// A selection that the database fails to read for the record is no selection without it: the
// condition fails with a reason instead of answering false, in the record's own folder (by record
// id) and in another (by key).
TEST_P(SelectionStruct, ASelectionThatCannotBeReadDecidesNothing) {
    NameSelection("ELEMENTS", "ELEMENT", {10, 11});
    NameSelection("DOCS", "DEMO_DOCUMENT", {2});
    AddElement(2, "T.PLAIN", "same key as document 2");
    std::unique_ptr<VTL_DB_WD> inElements = Context("ELEMENT", 10);
    std::unique_ptr<VTL_DB_WD> inDocs = Context("ELEMENT", 2);
    ASSERT_EQ(testsupport::MakeUnreadableRow(m_made.database_file, "ELEMENT", "10"), SQLITE_OK);
    ASSERT_EQ(testsupport::MakeUnreadableRow(m_made.database_file, "DEMO_DOCUMENT", "2"),
              SQLITE_OK);
    for (const char* folder : {"ELEMENT", "DEMO_DOCUMENT"})
        m_session->GetFolderByName(folder)->InvalidateCacheAtRecId(nullptr, -1);
    struct Case {
        VTL_DB_WD* context;
        const char* condition;
    } const kCases[] = {
        {inElements.get(), "isRecordInSelection(\"ELEMENTS\")"},
        {inDocs.get(), "isRecordInSelection(\"DOCS\")"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.condition);
        std::remove("errlog.err");
        EXPECT_LT(wd_checkcond(c.context, c.condition), 0);
        const std::vector<std::string> lines = testsupport::LogMessages(999);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("cannot be read"), std::string::npos) << lines[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Personalities, SelectionStruct, testing::Bool(),
                         selectiontest::PersonalityName);

} // namespace
