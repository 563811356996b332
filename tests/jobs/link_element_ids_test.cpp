// The relationship ids that the session's link table allows between a record's entity type and a
// child type, over the demo types DEMO.ITEM and DEMO.DRAWING (derived from it): exact fits first,
// each id once, and nothing without a fit, a child type or a record's type.
#include "jobs/link_element.h"

#include "platform/com/com_bstr.h"
#include "session/login_on_database.h"
#include "support/folder_double.h"
#include "support/record_double.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RelationshipIds : public logintest::LoginOnDatabase {
protected:
    void SetUp() override {
        MakeDatabase(true);
        for (const char* row :
             {"'X.R.ANY', 'DEMO.DRAWING', 'DEMO.ITEM'", "'R.ITEMS', 'DEMO.ITEM', 'DEMO.ITEM'",
              "'R.ANY', 'DEMO.ITEM', 'DEMO.DRAWING'",
              "'R.DRAWINGS', 'DEMO.DRAWING', 'DEMO.DRAWING'",
              "'R.DRAWINGS', 'DEMO.ITEM', 'DEMO.DRAWING'"})
            Run(std::string("INSERT INTO RELATIONSHIP_TYPE (RELATIONSHIP_ID, PARENT_ENTITY, "
                            "CHILD_ENTITY) VALUES (") +
                row + ")");
        m_session = Session(m_made.ini_file);
        ASSERT_EQ(Login(*m_session, "demo", m_made.demo_password), 0);
    }
    void TearDown() override {
        m_session.Release();
        LoginOnDatabase::TearDown();
    }
    std::string Ids(const std::string& parentType, const char16_t* childType) {
        testsupport::FolderDouble folder("F", parentType);
        testsupport::RecordDouble record(folder, "", parentType);
        CComBSTR ids;
        ids.Attach(m_session->GetLinkElement().GetRelationshipIds(&record, childType));
        return ids.m_str == nullptr ? "(none)" : ids.ToAnsi();
    }

    CComPtr<CVANTRELUser> m_session;
};

TEST_F(RelationshipIds, ExactFitsFirstEachIdOnce) {
    struct Case {
        const char* parent;
        const char16_t* child;
        const char* want;
    };
    const Case kCases[] = {
        // Derived fits in the table's order behind the exact one; R.DRAWINGS fits twice, and
        // R.ANY is an id of its own although it ends X.R.ANY.
        {"DEMO.DRAWING", u"DEMO.DRAWING", "R.DRAWINGS X.R.ANY R.ITEMS R.ANY"},
        // The first fit starts the list; each exact fit goes to the front.
        {"DEMO.ITEM", u"DEMO.DRAWING", "R.DRAWINGS R.ANY X.R.ANY R.ITEMS"},
        {"DEMO.ITEM", u"demo.item", "R.ITEMS"},
        {"DEMO.ITEM", u"QEL.CONTACT", "(none)"},
        {"DEMO.ITEM", u"", "(none)"},
        {"", u"DEMO.ITEM", "(none)"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Ids(c.parent, c.child), c.want) << c.parent;
    EXPECT_EQ(m_session->GetLinkElement().GetRelationshipIds(nullptr, u"DEMO.ITEM"), nullptr);
}

} // namespace
