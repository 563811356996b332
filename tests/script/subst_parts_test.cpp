// The part functions over XREF_ELEMENT on both personalities: whether an element has parts, the
// keys of its parts, children and parents (by relationship, also one in quotes or holding a
// quote), and the calls that insert nothing, reported or not.
#include "script/subst_parts.h"
#include "subst_record_fixture.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using substtest::RecordSubstitution;

class PartCalls : public RecordSubstitution {
protected:
    void SetUp() override {
        RecordSubstitution::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Below the document of key 1: two parts and a location; above it: two parents.
        struct Link {
            int parent;
            int child;
            const char* relationship;
        } const kLinks[] = {
            {1, 5, "QEL.XREF.DOC.PART"},
            {1, 3, "QEL.XREF.DOC.PART"},
            {1, 7, "QEL.XREF.DOC.LOCATION"},
            {9, 1, "QEL.XREF.DOC.PART"},
            {8, 1, "O''REL"},
        };
        int key = 1;
        for (const Link& l : kLinks)
            Run("INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID) "
                "VALUES (" +
                std::to_string(key++) + ", " + std::to_string(l.parent) + ", " +
                std::to_string(l.child) + ", '" + l.relationship + "')");
    }
    std::string On(int key, const char* text) {
        VTL_DB_WD context;
        OnRecord(context, "DOCS", "QELKEY = " + std::to_string(key));
        return Normal(text, &context).value_or("(none)");
    }
};

INSTANTIATE_TEST_SUITE_P(Personalities, PartCalls, testing::Bool(), selectiontest::PersonalityName);

TEST_P(PartCalls, PartsChildrenAndParentsOfTheElement) {
    struct Case {
        int key;
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        {1, "#(HasPart)|#( hasPart x)", "1|1"},
        {2, "#(HasPart)", "0"},
        {1, "#(GetPartQELKEYs)", "3.00000 5.00000"},
        {1, "#(GetChildQELKEYs)", "3.00000 5.00000 7.00000"},
        {1, "#(GetChildQELKEYs QEL.XREF.DOC.LOCATION)", "7.00000"},
        {1, "#(GetChildQELKEYs: 'QEL.XREF.DOC.PART')", "3.00000 5.00000"},
        {1, "#(GetParentQELKEYs)|#(GetParentQELKEYs QEL.XREF.DOC.PART)", "8.00000 9.00000|9.00000"},
        {1, "#(GetParentQELKEYs 'O''REL')|#(GetParentQELKEYs O'REL)", "8.00000|8.00000"},
        // A relationship is one literal, whatever it holds.
        {1, "[#(GetChildQELKEYs 'x'OR'1'='1')]", "[]"},
        // Nothing to list.
        {2, "a#(GetPartQELKEYs)b#(GetChildQELKEYs)c#(GetParentQELKEYs)d", "abcd"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(On(c.key, c.text), c.want) << c.key << " " << c.text;
    EXPECT_TRUE(testsupport::LogMessages(4717).empty());
}

// A key that is no number names no link: it never becomes part of the criterion.
TEST_P(PartCalls, AKeyThatIsNoNumberHasNoLinks) {
    Run("CREATE TABLE TEXTKEYS (QELKEY varchar(20) NOT NULL PRIMARY KEY, NAME varchar(10))");
    Run("INSERT INTO TEXTKEYS (QELKEY, NAME) VALUES ('1 OR 1=1', 'text')");
    VTL_DB_WD context;
    OnRecord(context, "TEXTKEYS", "NAME = 'text'");
    EXPECT_EQ(
        Normal("#(HasPart)|[#(GetPartQELKEYs)][#(GetChildQELKEYs)][#(GetParentQELKEYs)]", &context),
        "0|[][][]");
}

TEST_P(PartCalls, WithoutARecordNothingIsInserted) {
    VTL_DB_WD folderOnly;
    folderOnly.setCU(m_session.p);
    folderOnly.setIFolder(Folder("DOCS"));
    const char* text = "a#(HasPart)b#(GetChildQELKEYs)c";
    EXPECT_EQ(Normal(text, &folderOnly), "abc");
    EXPECT_TRUE(testsupport::LogMessages(4717).empty());
    // Reported only when the test mask holds all of 0x2C.
    m_session->GetEnvironment().exec("_QEL_TEST_=44");
    EXPECT_EQ(Normal(text, &folderOnly), "abc");
    EXPECT_EQ(
        testsupport::LogMessages(4717),
        (std::vector<std::string>{"(DOCS) #(HasPart): current Recordbuffer needed!",
                                  "(DOCS) #(GetChildQELKEYs): current Recordbuffer needed!"}));
    // Without a working-data context the calls are not taken; the last function removes them.
    EXPECT_EQ(Normal(text), "abc");
}

} // namespace
