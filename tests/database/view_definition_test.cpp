/*
 * Feeds view texts to CDBObjDefView::parse_view and checks the table list and the field mapping it
 * builds, with no view of that name in the database. Parsed creates the folder, builds a
 * definition over it and hands back both the definition and the parse result; Tables and ViewField
 * turn the outcome into short strings that the case tables can state. Entries are addressed by
 * their position in the FROM list, so their order is part of what is checked. The head of a view
 * text is tested separately on bare token scanners, which need no folder.
 */
#include "database/db_obj_def_view.h"

#include "database/view_test_support.h"
#include "script/qel_token.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace {

using dbtest::LinesWithCode;
using viewtest::ViewOnDatabase;

class ViewDefinitionTest : public ViewOnDatabase {
protected:
    // A definition of a view that does not exist (so nothing is read), over a folder whose view
    // name is dbview, with the text parsed into it.
    std::unique_ptr<CDBObjDefView> Parsed(const char* dbview, const char* text, int& result) {
        // Attach takes over the reference that CreateFolder returns without adding one, and
        // releases the folder of an earlier call.
        m_folder.Attach(
            CVantrelFolder::CreateFolder(platform::com::AnsiToWide(dbview).c_str(), m_session.p));
        auto view = std::make_unique<CDBObjDefView>(CComBSTR(u"NO_SUCH_VIEW"), m_folder);
        result = view->parse_view(CComBSTR(std::string_view(text)));
        return view;
    }

    // Kept in the fixture so that the folder is still there while a test uses the definition
    // returned by Parsed.
    CComPtr<CVantrelFolder> m_folder;
};

// The cases fix these rules. A column list names the view fields by position and wins over an
// alias, so a.X XX under (A, B) is shown as A. An item without a qualifier, or with one that
// matches nothing, goes to entry 0, as B.Y does. A folder name with an owner puts that owner, in
// capitals, before the table names: dbo.V_DOC gives DBO.DOCUMENT.
TEST_F(ViewDefinitionTest, TheParserMapsSelectItemsToTheirTablesAndViewFields) {
    struct Case {
        const char* dbview;
        const char* text;
        int result;
        const char* tables;
        const char* fields; // "entry.BASE=VIEW" separated by blanks; VIEW "-": not shown
    } cases[] = {
        {"V_DOC", "CREATE VIEW V_DOC (K, N) AS SELECT d.QELKEY, d.NAME FROM DOCUMENT d", 0,
         "DOCUMENT d", "0.QELKEY=K 0.NAME=N"},
        {"V_DOC", "CREATE VIEW V_DOC AS SELECT d.QELKEY, d.NAME FROM DOCUMENT d", 0, "DOCUMENT d",
         "0.QELKEY=QELKEY 0.NAME=NAME"},
        {"dbo.V_DOC", "CREATE VIEW V_DOC (K, N) AS SELECT d.QELKEY, d.NAME FROM DOCUMENT d", 0,
         "DBO.DOCUMENT d", "0.QELKEY=K"},
        {"V", "create view v as select a.X, b.Y from T1 a, T2 b where a.K = b.K", 0, "T1 a|T2 b",
         "0.X=X 1.Y=Y 0.Y=- 1.X=-"},
        {"V", "create view v as select X, b.Y from T1 a, T2 b", 0, "T1 a|T2 b", "0.X=X 1.Y=Y"},
        {"V", "create view v as select b.K, NVL(a.X, 0) from T1 a, T2 b", 0, "T1 a|T2 b",
         "1.K=K 0.X=X"},
        {"V", "create view v as select TO_NUMBERX(a.N), CAST(a.M AS int) from T1 a", 0, "T1 a",
         "0.N=N 0.M=M"},
        // Qualifiers are compared with regard to case: B matches no alias and no table.
        {"V", "create view v as select a.X, B.Y from T1 a, T2 b", 0, "T1 a|T2 b",
         "0.X=X 0.Y=Y 1.Y=-"},
        {"V", "create view v as select T2.Y from T1, T2", 0, "T1|T2", "1.Y=Y 0.Y=-"},
        {"V", "/* made by hand */ CREATE VIEW v AS SELECT a.X, -- the x\n a.Y FROM T1 a", 0, "T1 a",
         "0.X=X 0.Y=Y"},
        {"V", "-- a view\nCREATE VIEW v AS SELECT a.X FROM T1 a", 0, "T1 a", "0.X=X"},
        // Joined tables are tables of the list; their ON conditions are passed over.
        {"V", "CREATE VIEW v AS SELECT a.X, b.Y FROM T1 a INNER JOIN T2 b ON a.K = b.K", 0,
         "T1 a|T2 b", "0.X=X 1.Y=Y 0.Y=-"},
        {"V",
         "CREATE VIEW v AS SELECT a.X, c.Z FROM T1 a LEFT OUTER JOIN T2 b ON (a.K = b.K AND a.L "
         "= b.L) JOIN T3 c ON c.K = a.K, T4 WHERE a.X > 0",
         0, "T1 a|T2 b|T3 c|T4", "0.X=X 2.Z=Z"},
        {"V", "CREATE VIEW v AS SELECT X FROM T1 CROSS JOIN T2 ORDER BY X", 0, "T1|T2", "0.X=X"},
        {"V", "CREATE VIEW [dbo].[V_X] (K) AS SELECT t.A FROM T1 t ORDER BY t.A", 0, "T1 t",
         "0.A=K"},
        // Column aliases name the view field and shift nothing.
        {"V", "CREATE VIEW v AS SELECT a.QELKEY AS DOC_KEY, NVL(a.X,0) X, a.NAME FROM T1 a", 0,
         "T1 a", "0.QELKEY=DOC_KEY 0.X=X 0.NAME=NAME"},
        {"V", "CREATE VIEW v (A, B) AS SELECT a.X XX, a.Y AS YY FROM T1 a", 0, "T1 a",
         "0.X=A 0.Y=B"},
        // A table named twice: the alias leads to the first entry of that table.
        {"V", "create view v as select a.X, b.Y from T1 a, T1 b", 0, "T1 a|T1 b",
         "0.X=X 0.Y=Y 1.Y=-"},
        {"V", "SELECT a.X FROM T1 a", -1, "", ""},
        {"V", "CREATE VIEW v AS SELECT a.X FROM", -1, "", ""},
        {"V", "CREATE VIEW v AS SELECT a.X", -1, "", ""},
        {"V", "CREATE VIEW v AS SELECT", -1, "", ""},
        // A table name with a part left out refuses the whole list.
        {"V", "CREATE VIEW v AS SELECT a.X FROM T1 a, T2 .", -1, "", ""},
        {"V", "CREATE VIEW v AS SELECT a.X FROM db..T1 a", -1, "", ""},
        {"V", "CREATE VIEW v AS SELECT a.X FROM T1 a LEFT OUTER JOIN", -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int result = 0;
        const std::unique_ptr<CDBObjDefView> view = Parsed(c.dbview, c.text, result);
        EXPECT_EQ(result, c.result);
        // For a refused text the empty string means that no entry is kept, not even T1 a, which
        // was complete before the faulty T2 in its list.
        EXPECT_EQ(Tables(*view), c.tables);
        std::istringstream expected(c.fields);
        for (std::string item; expected >> item;) {
            // For "1.Y=-" the dot is at 1 and the equals sign at 3, which gives entry 1, base
            // field Y and the expected "-". An empty field list skips the loop, as for the refused
            // texts.
            const size_t dot = item.find('.'), equals = item.find('=');
            const size_t entry = std::stoul(item.substr(0, dot));
            const std::string base = item.substr(dot + 1, equals - dot - 1);
            EXPECT_EQ(ViewField(*view, entry, base.c_str()), item.substr(equals + 1)) << item;
        }
    }
}

// An item that cannot be mapped does not fail the parse: the result stays 0 and the log tells
// about it. NVL is refused here because its X has no qualifier; NVL(a.X, 0) is mapped in the test
// above.
TEST_F(ViewDefinitionTest, UnsupportedFunctionsAreLoggedAndMapNoBaseField) {
    int result = 0;
    const std::unique_ptr<CDBObjDefView> view = Parsed(
        "V_F", "CREATE VIEW V_F (A, B, C) AS SELECT NVL(X, 0), UPPER(t.X), t.Y FROM T1 t", result);
    EXPECT_EQ(result, 0);
    // Each item keeps its place in the column list.
    EXPECT_EQ(ViewField(*view, 0, "Y"), "C");
    // X occurs in both refused items, yet neither A nor B is recorded as its view field.
    EXPECT_EQ(ViewField(*view, 0, "X"), "-");
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_NE(log.find("CDBObjDefView::parse_view()V_F ; this kind of Function TO_NUMBER, ISNULL, "
                       "NVL or CAST not supported in Viewdefinition between 'select' an 'from'!"),
              std::string::npos);
    EXPECT_NE(log.find("CDBObjDefView::parse_view() Functionname UPPER not supported in "
                       "Viewdefinition between 'select' an 'from'!"),
              std::string::npos);
    // One line for NVL and one for UPPER, both under the same code although their texts differ.
    EXPECT_EQ(LinesWithCode("errlog.err", 2153), 2);
}

// The search goes by table name, not by alias, and gives the first entry when a table is listed
// twice: T1 finds "T1 a" and not "T1 c". A name in other case gives end(), so callers must check
// for that before using the iterator.
TEST_F(ViewDefinitionTest, FindTabDefComparesTableNamesExactly) {
    int result = 0;
    const std::unique_ptr<CDBObjDefView> view =
        Parsed("V", "CREATE VIEW V AS SELECT a.X FROM T1 a, T2, T1 c", result);
    ASSERT_EQ(Tables(*view), "T1 a|T2|T1 c");
    EXPECT_EQ(view->FindTabDef(u"T1"), view->GetTabDef().begin());
    EXPECT_EQ(view->FindTabDef(u"T2"), view->GetTabDef().begin() + 1);
    EXPECT_EQ(view->FindTabDef(u"t1"), view->GetTabDef().end());
}

// The two scanners split the work: the column list is left in the second one, while the first
// stops on AS, from where the select list can be read. An unclosed list such as "(K" leaves both
// empty, so K is not reported.
TEST_F(ViewDefinitionTest, TheHeadIsReadUpToAs) {
    struct Case {
        const char* text;
        const char* columns; // the column list's tokens joined by blanks
        const char* stop;    // the main scanner's token afterwards
    } cases[] = {
        {"CREATE VIEW V_DOC (K, N) AS SELECT", "K , N", "AS"},
        {"create view [dbo].[V_X] as select", "", "as"},
        {"CREATE VIEW owner.V_X WITH SCHEMABINDING AS SELECT", "", "AS"},
        {"CREATE VIEW V (K", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QEL_VIEW_TOKEN main(c.text, static_cast<unsigned>(std::strlen(c.text)), 0);
        QEL_VIEW_TOKEN columns;
        parse_view_head(main, columns);
        std::string read;
        // An empty token marks the end of the scanner. Commas are tokens too, which is why "(K,
        // N)" reads as "K , N".
        for (; columns.length() != 0; columns.next())
            read += (read.empty() ? "" : " ") + std::string(columns.current(), columns.length());
        EXPECT_EQ(read, c.columns);
        // The token keeps the spelling of the source, so a lower-case text stops at "as".
        EXPECT_EQ(std::string(main.current(), main.length()), c.stop);
    }
}

} // namespace
