// The link-type call over the link table's exact and derived relationships for documents of DOCS
// (A1 a DEMO.DRAWING, B2 a DEMO.ITEM, DEMO.DRAWING derived from DEMO.ITEM): the ids in their
// order with their format, the child type written in its forms, and the calls that insert nothing
// or are not taken.
#include "script/subst_link_type.h"
#include "subst_record_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using substtest::RecordSubstitution;

class LinkTypeCalls : public RecordSubstitution {
protected:
    void SetUp() override {
        RecordSubstitution::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Only these relationships: the demo's own make way.
        Run("DELETE FROM RELATIONSHIP_TYPE");
        for (const char* row :
             {"'R.ITEMS', 'DEMO.ITEM', 'DEMO.ITEM'", "'R.DRAWINGS', 'DEMO.DRAWING', 'DEMO.DRAWING'",
              "'R.DRAWINGS', 'DEMO.ITEM', 'DEMO.ITEM'"})
            Run(std::string("INSERT INTO RELATIONSHIP_TYPE (RELATIONSHIP_ID, PARENT_ENTITY, "
                            "CHILD_ENTITY) VALUES (") +
                row + ")");
        m_session->GetEnvironment().put("CHILD=DEMO.DRAWING");
    }
    std::string On(int key, const char* text) {
        VTL_DB_WD context;
        OnRecord(context, "DOCS", "QELKEY = " + std::to_string(key));
        return Normal(text, &context).value_or("(none)");
    }
};

INSTANTIATE_TEST_SUITE_P(Personalities, LinkTypeCalls, testing::Bool(),
                         selectiontest::PersonalityName);

TEST_P(LinkTypeCalls, TheRelationshipsOfTheRecordsTypeAndTheChildType) {
    struct Case {
        int key;
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        // The exact fit first, then the derived one; an id fitting twice is listed once.
        {1, "#(LinkType DEMO.DRAWING)", "R.DRAWINGS R.ITEMS"},
        {1, "#( linktype: 'DEMO.DRAWING' :b)", "r.drawings r.items"},
        {1, "#(LinkType $(CHILD))|#(LinkType:#(ENTITY_TYPE))",
         "R.DRAWINGS R.ITEMS|R.DRAWINGS R.ITEMS"},
        {2, "#(LinkType DEMO.ITEM)|#(LinkType DEMO.DRAWING)",
         "R.DRAWINGS R.ITEMS|R.ITEMS R.DRAWINGS"},
        {1, "#(LinkType DEMO.ITEM)", "R.ITEMS R.DRAWINGS"},
        // No relationship fits: nothing is inserted.
        {1, "[#(LinkType QEL.CONTACT)]", "[]"},
        // No child type: the call is not taken (and vanishes as an unknown call).
        {1, "[#(LinkType )][#(LinkType '')][#(LinkType :)][#(LinkTypes DEMO.ITEM)]", "[][][][]"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(On(c.key, c.text), c.want) << c.text;
    // Without a working-data context.
    EXPECT_EQ(Normal("[#(LinkType DEMO.ITEM)]"), "[]");
}

} // namespace
