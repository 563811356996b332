// The users of the element-type hierarchy: the link table's matching along derived types, the
// condition functions isEtype and isParentObj, and the engineering types of the application role.
#include "database/vantrel_connection.h"
#include "jobs/link_table.h"
#include "platform/com/code_page.h"
#include "session/application_role.h"
#include "types/module_config_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using modconfig::kEntityTypes;
using modconfig::kEntityTypesStructure;

class TypeHierarchyUsersTest : public modconfig::ModuleConfigTest {
protected:
    // QEL.DOC -> DOC_MID -> DOC_LEAF, QEL.CONTACT, QEL.DOC.ENG -> ENG_CHILD, QEL.PART ->
    // PART_CHILD, QEL.DOC.OFF; folders FOLDER_BASE -> FOLDER_LEAF.
    void SetUp() override {
        ModuleConfigTest::SetUp();
        // Parentage comes from the chains alone: QEL.DOC.ENG heads a chain of its own, so despite
        // its name it is no child of QEL.DOC.
        const char* kChains[][3] = {{"QEL.DOC", "DOC_MID", "DOC_LEAF"},
                                    {"QEL.CONTACT", nullptr, nullptr},
                                    {"QEL.DOC.ENG", "ENG_CHILD", nullptr},
                                    {"QEL.PART", "PART_CHILD", nullptr},
                                    {"QEL.DOC.OFF", nullptr, nullptr}};
        int level = 0;
        for (const auto& chain : kChains) {
            modconfig::Attributes entries;
            for (const char* type : chain) {
                // Null pads the shorter chains.
                if (type == nullptr)
                    continue;
                AddType(kEntityTypes, type);
                // Entries count from 1, base type first, so DOC_MID is 2 and DOC_LEAF 3 below
                // QEL.DOC.
                entries.emplace_back(std::to_string(entries.size() + 1), type);
            }
            AddStructure(kEntityTypesStructure, "H" + std::to_string(++level), entries);
        }
        AddType(modconfig::kFolders, "FOLDER_BASE");
        AddType(modconfig::kFolders, "FOLDER_LEAF");
        AddStructure(modconfig::kFolderStructure, "", {{"1", "FOLDER_BASE"}, {"2", "FOLDER_LEAF"}});
        // Comes last, so that the model is built from the finished structures.
        Rebuild();
    }
    void AddRelationship(const char* id, const char* parent, const char* child) {
        CVantrelConnection handle(m_session.p, "QELDefaultConnection");
        const std::string statement =
            std::string("INSERT INTO RELATIONSHIP_TYPE (RELATIONSHIP_ID, PARENT_ENTITY, "
                        "CHILD_ENTITY) VALUES ('") +
            id + "', '" + parent + "', '" + child + "')";
        handle.GetADOConnection()->Execute(CComBSTR(std::string_view(statement)), nullptr,
                                           adCmdText | adExecuteNoRecords);
    }
};

std::u16string W(const char* text) {
    return platform::com::AnsiToWide(text);
}

// MatchDistance adds 1 for each side that fits through a parent type, however far up it is:
// DOC_LEAF, two levels below QEL.DOC, still counts 1, and DOC_MID with DOC_LEAF against QEL.DOC on
// both sides gives 1 + 1 = 2. Names compare without regard to case, and -1 means no fit.
TEST_F(TypeHierarchyUsersTest, ARelationshipOfAParentTypeFitsItsDerivedTypes) {
    AddRelationship("X.CONTACT.DOC", "QEL.CONTACT", "QEL.DOC");
    AddRelationship("X.DOC.DOC", "QEL.DOC", "QEL.DOC");
    LinkTable table(m_session.p);
    const RelationshipTypeEntry* contactDoc = table.FindMatch(u"QEL.CONTACT", u"QEL.DOC", 0);
    // No row has this direction, yet an entry is found: X.CONTACT.DOC serves both ways. The
    // direction still matters for a single entry, as DOC_LEAF to QEL.CONTACT fits this one and not
    // contactDoc.
    const RelationshipTypeEntry* docContact = table.FindMatch(u"QEL.DOC", u"QEL.CONTACT", 0);
    const RelationshipTypeEntry* docDoc = table.FindMatch(u"QEL.DOC", u"QEL.DOC", 0);
    ASSERT_NE(contactDoc, nullptr);
    ASSERT_NE(docContact, nullptr);
    ASSERT_NE(docDoc, nullptr);
    struct Case {
        const RelationshipTypeEntry* entry;
        const char* parent;
        const char* child;
        int distance;
    };
    const Case kCases[] = {
        {contactDoc, "QEL.CONTACT", "QEL.DOC", 0},   {contactDoc, "qel.contact", "DOC_MID", 1},
        {contactDoc, "QEL.CONTACT", "doc_leaf", 1},  {contactDoc, "QEL.CONTACT", "QEL.CONTACT", -1},
        {contactDoc, "DOC_LEAF", "QEL.CONTACT", -1}, {docContact, "DOC_LEAF", "QEL.CONTACT", 1},
        {docDoc, "QEL.DOC", "QEL.DOC", 0},           {docDoc, "DOC_LEAF", "QEL.DOC", 1},
        {docDoc, "DOC_MID", "DOC_LEAF", 2},          {docDoc, "QEL.CONTACT", "DOC_LEAF", -1},
        {docDoc, "NO_SUCH_TYPE", "QEL.DOC", -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.parent) + " -> " + c.child);
        // The pointers refer to temporaries that live to the end of the statement.
        EXPECT_EQ(table.MatchDistance(*c.entry, W(c.parent).c_str(), W(c.child).c_str()),
                  c.distance);
        // 0 is the fit here, for distance 2 as well as 0, so the result must not be read as a
        // truth value.
        EXPECT_EQ(table.Matches(*c.entry, W(c.parent).c_str(), W(c.child).c_str()),
                  c.distance < 0 ? -1 : 0);
    }
    // Linked from either side, in the table's order.
    EXPECT_EQ(table.CountMatches(u"DOC_LEAF", u"QEL.CONTACT"), 1);
    EXPECT_EQ(std::u16string(table.GetMatchId(u"DOC_LEAF", u"QEL.CONTACT", 0)), u"X.CONTACT.DOC");
    // A relationship between like types counts once, not once for each direction.
    EXPECT_EQ(table.CountMatches(u"DOC_MID", u"DOC_LEAF"), 1);
    EXPECT_EQ(std::u16string(table.GetMatchId(u"DOC_MID", u"DOC_LEAF", 0)), u"X.DOC.DOC");
    // The one match has index 0, so index 1 is past the end and gives null.
    EXPECT_EQ(table.GetMatchId(u"DOC_MID", u"DOC_LEAF", 1), nullptr);
    EXPECT_EQ(table.GetMatchId(u"QEL.CONTACT", u"QEL.CONTACT", 0), nullptr);
}

// The first argument is the parent asked about, the second the type; a type counts as its own
// parent, and a pair in reverse order gives 0.
TEST_F(TypeHierarchyUsersTest, ConditionFunctionsAskTheHierarchy) {
    Context context(m_session.p, "FOLDER_LEAF", "DOC_LEAF", "");
    struct Case {
        const char* condition;
        int want;
    };
    const Case kCases[] = {
        {"isEtype(\"QEL.DOC\", \"DOC_LEAF\")", 1},
        {"isEtype(\"doc_mid\", \"DOC_LEAF\")", 1},
        {"isEtype(\"DOC_LEAF\", \"DOC_LEAF\")", 1},
        {"isEtype(\"DOC_LEAF\", \"QEL.DOC\")", 0},
        {"isEtype(\"QEL.CONTACT\", \"DOC_LEAF\")", 0},
        {"isEtype(\"QEL.DOC\", \"NO_SUCH_TYPE\")", 0},
        // A folder type is a parent only when any kind is allowed.
        {"isEtype(\"FOLDER_BASE\", \"FOLDER_LEAF\")", 0},
        {"isParentObj(\"FOLDER_BASE\", \"FOLDER_LEAF\")", 1},
        {"isParentObj(\"QEL.DOC\", \"DOC_MID\")", 1},
        {"isParentObj(\"FOLDER_LEAF\", \"FOLDER_BASE\")", 0},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(wd_checkcond(&context.context, c.condition), c.want) << c.condition;
}

// QEL.DOC.ENG and QEL.PART are the engineering roots here; a type passes if it is one of them or
// derives from one, so ENG_CHILD does and DOC_LEAF, below QEL.DOC, does not. An empty or null name
// gives false.
TEST_F(TypeHierarchyUsersTest, EngineeringTypesIncludeTheirDerivedTypes) {
    const CApplicationRole& role = *m_session->GetApplicationRole();
    struct Case {
        const char* type;
        bool want;
    };
    const Case kCases[] = {
        {"QEL.DOC.ENG", true},  {"eng_child", true}, {"QEL.PART", true},  {"PART_CHILD", true},
        {"QEL.DOC.OFF", false}, {"QEL.DOC", false},  {"DOC_LEAF", false}, {"", false},
        {nullptr, false}};
    // A null name is shown as "(null)", since a null char pointer must not be written to a stream.
    for (const Case& c : kCases)
        EXPECT_EQ(role.IsEngineeringDocType(c.type), c.want) << (c.type ? c.type : "(null)");
}

} // namespace
