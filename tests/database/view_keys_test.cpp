/*
 * Checks how view definitions translate between a view and its base tables: key fields, table
 * names, key texts and the origin of fields, also through views built on other views. The fixture
 * creates a small chain, with V_OUTER over V_DOCKEY over DOCUMENT, and V_DOCX joining DOCUMENT
 * with XREF_ELEMENT. Definitions are mostly reached through the session's folder for a view, so a
 * test creates its views with Run before it asks for them. Joined views run on both server
 * personalities, and the limit on nesting is tested on its guard objects alone.
 */
#include "database/db_obj_def_view.h"

#include "database/view_nesting.h"
#include "database/view_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using dbtest::LinesWithCode;
using viewtest::ViewOnDatabase;

class ViewKeysTest : public ViewOnDatabase {
protected:
    void SetUp() override {
        // The base has to come first, because it opens the connection that Run uses. The
        // statements after it are ordered as well: a view can be created only once the table or
        // view it selects from exists.
        ViewOnDatabase::SetUp();
        // The key has five decimals, the form in which key values appear in the key texts below,
        // such as 12.00000.
        Run("CREATE TABLE DOCUMENT (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME varchar(40), "
            "ENTITY_TYPE varchar(30))");
        Run("CREATE VIEW V_DOCKEY (DOC_KEY, NAME) AS SELECT d.QELKEY, d.NAME FROM DOCUMENT d");
        Run("CREATE VIEW V_DOCX (QELKEY, NAME, X_QELKEY, PARENT_QELKEY) AS SELECT d.QELKEY, "
            "d.NAME, x.QELKEY, x.PARENT_QELKEY FROM DOCUMENT d, XREF_ELEMENT x "
            "WHERE x.CHILD_QELKEY = d.QELKEY");
        Run("CREATE VIEW V_OUTER (OUTER_KEY, NAME) AS SELECT v.DOC_KEY, v.NAME FROM V_DOCKEY v");
    }

    std::string Keys(const char* view) {
        CDBObjDefView* definition = View(view);
        // EXPECT is used because ASSERT can leave only a function that returns void. A missing
        // definition is recorded as a failure and gives an empty key.
        EXPECT_NE(definition, nullptr) << view;
        CComBSTR keys;
        if (definition) {
            EXPECT_EQ(definition->GetDBKeyFieldNames(keys), S_OK);
        }
        return keys.ToAnsi();
    }
};

// The key lists the view's names for the base keys in the order of the tables, so DOCUMENT's
// QELKEY becomes DOC_KEY in V_DOCKEY. FKQELKEY is taken when it comes first, as in V_FKFIRST, but
// not behind another key, as in V_FK. V_NOKEY shows no key at all and still answers QELKEY.
TEST_F(ViewKeysTest, TheViewKeyIsMadeOfTheBaseTablesKeysInViewNames) {
    Run("CREATE VIEW V_FK (QELKEY, NAME, FKQELKEY) AS SELECT d.QELKEY, d.NAME, x.QELKEY "
        "FROM DOCUMENT d, XREF_ELEMENT x");
    Run("CREATE VIEW V_FKFIRST (FKQELKEY, QELKEY) AS SELECT x.QELKEY, d.QELKEY "
        "FROM XREF_ELEMENT x, DOCUMENT d");
    Run("CREATE VIEW V_NOKEY AS SELECT d.NAME FROM DOCUMENT d");
    Run("CREATE VIEW V_SUFFIX (X_QELKEY, QELKEY) AS SELECT x.QELKEY, d.QELKEY "
        "FROM XREF_ELEMENT x, DOCUMENT d");
    struct Case {
        const char* view;
        const char* keys;
    } cases[] = {
        {"V_DOCKEY", "DOC_KEY"},
        {"V_DOCX", "QELKEY,X_QELKEY"},
        {"V_FK", "QELKEY"},
        {"V_FKFIRST", "FKQELKEY,QELKEY"},
        {"V_NOKEY", "QELKEY"},
        // Names are compared whole: QELKEY is not taken as part of X_QELKEY.
        {"V_SUFFIX", "X_QELKEY,QELKEY"},
        {"V_OUTER", "OUTER_KEY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        EXPECT_EQ(Keys(c.view), c.keys);
        // The folder on the view takes the same key.
        CComBSTR list;
        EXPECT_TRUE(Folder(c.view)->GetKeyFieldList(list));
        EXPECT_EQ(list.ToAnsi(), c.keys);
    }
}

TEST_F(ViewKeysTest, TablesOfAViewAreItsBaseTablesThroughEveryLevel) {
    Run("CREATE VIEW V_MIXED (NAME, POSITION, OUTER_KEY) AS SELECT d.NAME, x.POSITION, "
        "o.OUTER_KEY FROM DOCUMENT d, XREF_ELEMENT x, V_OUTER o");
    std::vector<std::string> tables = {"FIRST"};
    // The names are appended and the answer is the size of the whole list: FIRST was there before,
    // and three tables are added. DOCUMENT appears twice, once directly and once through V_OUTER
    // and V_DOCKEY, since duplicates are not removed.
    EXPECT_EQ(View("V_MIXED")->GetTableNames(tables), 4);
    EXPECT_EQ(tables, (std::vector<std::string>{"FIRST", "DOCUMENT", "XREF_ELEMENT", "DOCUMENT"}));

    struct Case {
        const char* view;
        const char* table;
        BOOL written;
    } cases[] = {
        {"V_DOCX", "XREF_ELEMENT", TRUE}, {"V_DOCX", "DOCUMENT", TRUE},
        {"V_DOCX", "ELEMENT", FALSE},     {"V_OUTER", "DOCUMENT", TRUE},
        {"V_OUTER", "document", FALSE},   {"V_OUTER", "V_DOCKEY", FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + c.table);
        // The name must match in case, and a view in between does not count as a base table:
        // V_OUTER contains DOCUMENT but neither "document" nor V_DOCKEY.
        EXPECT_EQ(View(c.view)->BaseTableInViewDef(c.table), c.written);
    }
}

// The two conversions differ. The sync one answers whether the table belongs to the view and
// follows nested views, turning QELKEY into DOC_KEY and then OUTER_KEY, while ConvertKey leaves
// that key alone. For VIEW_FAVORIT it is ConvertKey that puts X_ before the relation's fields,
// even POSITION, which the view does not show. Text inside quotes stays as it is in both.
TEST_F(ViewKeysTest, JournalKeysOfBaseTablesReadInTheViewsFieldNames) {
    Run("CREATE VIEW VIEW_FAVORIT (QELKEY, X_PARENT_QELKEY, X_CHILD_QELKEY) AS SELECT "
        "e.QELKEY, x.PARENT_QELKEY, x.CHILD_QELKEY FROM ELEMENT e, XREF_ELEMENT x");
    struct Case {
        const char* view;
        const char* table;
        const char* key;
        int answered;          // DBDataSyncConvertBasetabKey2FolderKey
        const char* synced;    // the key text it leaves
        const char* converted; // ConvertKey
    } cases[] = {
        {"V_DOCKEY", "DOCUMENT", "QELKEY=12.00000", 1, "DOC_KEY=12.00000", "DOC_KEY=12.00000"},
        // Only whole field names are rewritten.
        {"V_DOCKEY", "DOCUMENT", "QELKEY=1.00000 AND PARENT_QELKEY=2.00000", 1,
         "DOC_KEY=1.00000 AND PARENT_QELKEY=2.00000", "DOC_KEY=1.00000 AND PARENT_QELKEY=2.00000"},
        {"V_DOCKEY", "DOCUMENT", "NAME='QELKEY=3' AND QELKEY=3.00000", 1,
         "NAME='QELKEY=3' AND DOC_KEY=3.00000", "NAME='QELKEY=3' AND DOC_KEY=3.00000"},
        {"V_DOCKEY", "ELEMENT", "QELKEY=12.00000", 0, "QELKEY=12.00000", "QELKEY=12.00000"},
        {"V_DOCX", "DOCUMENT", "QELKEY=7.00000", 1, "QELKEY=7.00000", "QELKEY=7.00000"},
        {"V_DOCX", "XREF_ELEMENT", "QELKEY=7.00000", 1, "X_QELKEY=7.00000", "X_QELKEY=7.00000"},
        // Through the inner view: its own rewriting and then the outer view's.
        {"V_OUTER", "DOCUMENT", "QELKEY=12.00000", 1, "OUTER_KEY=12.00000", "QELKEY=12.00000"},
        {"VIEW_FAVORIT", "XREF_ELEMENT", "PARENT_QELKEY=1.00000 AND CHILD_QELKEY=2.00000", 1,
         "PARENT_QELKEY=1.00000 AND CHILD_QELKEY=2.00000",
         "X_PARENT_QELKEY=1.00000 AND X_CHILD_QELKEY=2.00000"},
        {"VIEW_FAVORIT", "dbo.xref_element", "POSITION=1 AND RELATIONSHIP_ID='R'", 0,
         "POSITION=1 AND RELATIONSHIP_ID='R'", "X_POSITION=1 AND X_RELATIONSHIP_ID='R'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + c.table + " " + c.key);
        CDBObjDefView* view = View(c.view);
        ASSERT_NE(view, nullptr);
        // The sync conversion rewrites its argument in place, so it works on a copy and ConvertKey
        // below still gets the original key.
        std::string key = c.key;
        EXPECT_EQ(view->DBDataSyncConvertBasetabKey2FolderKey(c.table, key), c.answered);
        EXPECT_EQ(key, c.synced);
        // The starting text shows that ConvertKey writes its result even when nothing is
        // rewritten: for ELEMENT, which V_DOCKEY does not use, it still answers 0 and hands back
        // the key unchanged.
        std::string converted = "untouched";
        EXPECT_EQ(view->ConvertKey(c.table, c.key, converted), 0);
        EXPECT_EQ(converted, c.converted);
    }
}

TEST_F(ViewKeysTest, BaseFieldsBehindViewFieldsComeFromTheFirstTableThatShowsThem) {
    database::ViewFieldInfo info;
    ASSERT_TRUE(View("V_DOCX")->GetBaseTableFieldInfo(info));
    // The relation table XREF_ELEMENT adds nothing.
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(platform::com::WideToAnsi(info.at(u"QELKEY").baseField), "QELKEY");
    EXPECT_TRUE(info.at(u"NAME").mapped);

    database::ViewFieldInfo outer;
    ASSERT_TRUE(View("V_OUTER")->GetBaseTableFieldInfo(outer));
    // The name is followed down to the table: OUTER_KEY is DOC_KEY in the inner view and QELKEY in
    // DOCUMENT, and the last one is reported.
    EXPECT_EQ(platform::com::WideToAnsi(outer.at(u"OUTER_KEY").baseField), "QELKEY");

    // Two tables show a field under one view name: the first one decides.
    CComPtr<CVantrelFolder> folder;
    folder.Attach(CVantrelFolder::CreateFolder(u"V_TWO", m_session.p));
    CDBObjDefView two(CComBSTR(u"V_TWO"), folder);
    // Both items carry the alias TITLE, so the order of the tables decides, and NAME from DOCUMENT
    // wins over DESCRIPTION.
    two.parse_view(CComBSTR(u"CREATE VIEW V_TWO AS SELECT d.NAME TITLE, e.DESCRIPTION TITLE FROM "
                            u"DOCUMENT d, ELEMENT e"));
    database::ViewFieldInfo first;
    ASSERT_TRUE(two.GetBaseTableFieldInfo(first));
    EXPECT_EQ(platform::com::WideToAnsi(first.at(u"TITLE").baseField), "NAME");

    CDBObjDefView missing(CComBSTR(u"V_MISSING"), folder);
    // Parsing succeeds without looking at the database. That the table does not exist comes out
    // when its folder is needed, and from then on the definition answers false or 0 and logs the
    // missing folder.
    missing.parse_view(CComBSTR(u"CREATE VIEW V_MISSING AS SELECT n.A FROM NO_SUCH_TABLE n"));
    database::ViewFieldInfo none;
    EXPECT_FALSE(missing.GetBaseTableFieldInfo(none));
    std::vector<std::string> tables;
    EXPECT_EQ(missing.GetTableNames(tables), 0);
    EXPECT_NE(testsupport::ReadFile("errlog.err").find("Folder NO_SUCH_TABLE is NULL"),
              std::string::npos);
    EXPECT_FALSE(missing.BaseTableInViewDef("NO_SUCH_TABLE"));
}

// A view joining its tables with JOIN, on each personality.
class JoinViewTest : public ViewOnDatabase, public testing::WithParamInterface<bool> {
protected:
    // The test parameter becomes the fixture's oracle flag, so SetUp already runs against the
    // database of that personality.
    JoinViewTest() : ViewOnDatabase(GetParam()) {}
};

// NAME is selected twice, and both NAME and TITLE must lead back to it. DOC_KEY is used in the ON
// condition but not selected, so it must not be mapped.
TEST_P(JoinViewTest, EveryJoinedTableAndEveryFieldOfARepeatedColumnAreMapped) {
    Run("CREATE TABLE DOCUMENT (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME varchar(40))");
    Run("CREATE TABLE NOTES (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, DOC_KEY numeric(18,5), "
        "TEXT varchar(80))");
    Run("CREATE VIEW V_JOIN AS SELECT d.QELKEY, d.NAME, d.NAME AS TITLE, n.TEXT FROM DOCUMENT d "
        "LEFT OUTER JOIN NOTES n ON (n.DOC_KEY = d.QELKEY) WHERE d.QELKEY > 0");
    std::vector<std::string> tables;
    EXPECT_EQ(View("V_JOIN")->GetTableNames(tables), 2);
    EXPECT_EQ(tables, (std::vector<std::string>{"DOCUMENT", "NOTES"}));

    CVantrelFolder* folder = Folder("V_JOIN");
    ASSERT_NE(folder, nullptr);
    struct Case {
        const char16_t* viewField;
        const char* baseField; // null: not mapped
    } cases[] = {
        {u"QELKEY", "QELKEY"}, {u"NAME", "NAME"},     {u"TITLE", "NAME"},
        {u"TEXT", "TEXT"},     {u"DOC_KEY", nullptr},
    };
    for (const Case& c : cases) {
        CComBSTR base;
        const bool mapped = folder->MapFieldToBaseTable(CComBSTR(c.viewField), base);
        EXPECT_EQ(mapped, c.baseField != nullptr) << platform::com::WideToAnsi(c.viewField);
        // When a field is mapped against expectation, the check above has already failed. The
        // second condition keeps the null baseField from being compared as a string.
        if (mapped && c.baseField != nullptr) {
            EXPECT_EQ(base.ToAnsi(), c.baseField) << platform::com::WideToAnsi(c.viewField);
        }
    }
}

// Bool() runs each test with false and true; the function turns these into readable suffixes for
// the test names.
INSTANTIATE_TEST_SUITE_P(Personalities, JoinViewTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

// A ViewNesting object takes up one level for as long as it lives, and the levels are counted
// across separate objects. This is what stops definitions that lead through views without end.
TEST_F(ViewKeysTest, ViewsNestedBeyondTheLimitAreRefused) {
    // Held by pointer so that the growing vector moves only pointers and each guard stays alive
    // until it is popped.
    std::vector<std::unique_ptr<database::ViewNesting>> levels;
    for (int i = 0; i < database::ViewNesting::kMaxDepth; ++i) {
        levels.push_back(std::make_unique<database::ViewNesting>("test"));
        EXPECT_FALSE(levels.back()->TooDeep());
    }
    {
        const database::ViewNesting deeper("test");
        EXPECT_TRUE(deeper.TooDeep());
    }
    EXPECT_EQ(LinesWithCode("errlog.err", 2155), 1);
    // One level is given back and the refused guard is already gone, so the next one is again the
    // last that fits. Had the refused guard left its level behind, this one would be too deep.
    levels.pop_back();
    const database::ViewNesting again("test");
    EXPECT_FALSE(again.TooDeep());
}

} // namespace
