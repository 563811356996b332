// The rights records of element types: default owner and groups and the default rights word
// inherited down the types, the user's rights from the groups' "Rights" entries, the office
// client's cut on engineering types, and the rights dump.
#include "session/application_role.h"
#include "support/temp_dir.h"
#include "types/element_type.h"
#include "types/module_config_support.h"
#include "types/object_rights.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using modconfig::kEntityTypes;
using modconfig::kEntityTypesStructure;

// Rights letters' bits.
constexpr std::uint32_t R = 1, W = 2, D = 4, C = 8;

class ElementTypeRightsTest : public modconfig::ModuleConfigTest {
protected:
    // R_ROOT -> R_CHILD -> R_GRAND, and QEL.DOC.ENG -> ENG_CHILD beside QEL.DOC.OFF; the user is
    // in the groups G1 and G2.
    void SetUp() override {
        ModuleConfigTest::SetUp();
        m_session->GetEnvironment().setForce("ALL_GROUPS=G1.g2");
        m_session->GetEnvironment().setForce("RIGHTS_OWNER=alice");
        AddType(kEntityTypes, "R_ROOT",
                {{"DefaultGroup", "G1"},
                 {"DefaultWorldGroup", "WORLD"},
                 {"DefaultOwner", "$(RIGHTS_OWNER)"},
                 {"OwnerRights", "+R+W+D"},
                 {"GroupRights", "+R+W"},
                 {"DefaultRights", "+R"}});
        SetRights("R_ROOT", {{"G1", "+R+W"}, {"G2", "+D"}, {"G3", "+A"}});
        AddType(kEntityTypes, "R_CHILD");
        AddType(kEntityTypes, "R_GRAND", {{"DefaultOwner", "bob"}, {"GroupRights", "-W+C"}});
        // "garbage" is no rights text: it grants and denies nothing.
        SetRights("R_GRAND", {{"G1", "-W"}, {"G2", "garbage"}, {"G3", "+W"}});
        AddStructure(kEntityTypesStructure, "Rights",
                     {{"1", "R_ROOT"}, {"2", "R_CHILD"}, {"3", "R_GRAND"}});
        for (const char* type : {"QEL.DOC.ENG", "ENG_CHILD", "QEL.DOC.OFF"}) {
            AddType(kEntityTypes, type);
            SetRights(type, {{"G1", "+R+W+D+C+O+G+A+L"}});
        }
        AddStructure(kEntityTypesStructure, "Eng", {{"1", "QEL.DOC.ENG"}, {"2", "ENG_CHILD"}});
        AddStructure(kEntityTypesStructure, "Off", {{"1", "QEL.DOC.OFF"}});
    }
    void SetRights(const std::string& type, const modconfig::Attributes& groups) {
        ASSERT_TRUE(modconfig::SetAttributes(
            *m_session, std::string(kEntityTypes) + "/" + type + "/Rights", groups));
    }
    CElementType* Type(const char* name) {
        return dynamic_cast<CElementType*>(Model()->GetContainerMap()->FindContainerExact(name));
    }
};

TEST_F(ElementTypeRightsTest, RecordsInheritDownTheTypes) {
    Rebuild();
    const std::uint32_t rootWord = (R | W | D) | (R | W) << 10 | R << 20;
    struct Case {
        const char* type;
        std::uint32_t word;
        std::uint32_t user;
        const char* group;
        const char* world;
        const char* owner;
    };
    const Case kCases[] = {
        {"R_ROOT", rootWord, R | W | D, "G1", "WORLD", "alice"},
        // No rights attributes: all of the parent's.
        {"R_CHILD", rootWord, R | W | D, "G1", "WORLD", "alice"},
        // G1 loses W below; G2's entry is no rights text; G3 is not the user's.
        {"R_GRAND", (R | W | D) | (R | C) << 10 | R << 20, R | D, "G1", "WORLD", "bob"},
    };
    // Asked leaf first: the parents' records are made on the way and stay the same.
    for (const char* first : {"R_GRAND", "R_ROOT"})
        ASSERT_NE(Type(first)->GetObjectRights(), nullptr);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.type);
        CElementType* type = Type(c.type);
        ASSERT_NE(type, nullptr);
        const CObjectRights* record = type->GetObjectRights();
        EXPECT_EQ(record, type->GetObjectRights()); // computed once
        EXPECT_EQ(record->GetDefaultRightBits(), c.word);
        EXPECT_EQ(type->GetDefaultRightBits(), c.word);
        EXPECT_EQ(record->GetUserRights(), c.user);
        EXPECT_EQ(record->GetDefaultGroup(), c.group);
        EXPECT_EQ(record->GetDefaultWorldGroup(), c.world);
        EXPECT_EQ(record->GetDefaultOwner(), c.owner);
        EXPECT_EQ(Model()->GetObjectRights(c.type), record);
        EXPECT_EQ(Model()->GetElementTypeRights(c.type), static_cast<int>(c.user));
    }
    // A type without a record of its own in the chain: the process-wide default.
    EXPECT_EQ(Model()->GetObjectRights("NO_SUCH_TYPE")->GetUserRights(),
              CObjectRights::kRightsNotSet);
}

TEST_F(ElementTypeRightsTest, TheOfficeClientReadsEngineeringTypesOnly) {
    struct Case {
        const char* type;
        std::uint32_t office;
        std::uint32_t other;
    };
    const Case kCases[] = {
        {"QEL.DOC.ENG", R, 0xFF},
        {"ENG_CHILD", R, 0xFF},
        {"QEL.DOC.OFF", 0xFF, 0xFF},
    };
    for (const char* options : {"vantrel", "vantrel -office"}) {
        const bool office = std::string(options).find("office") != std::string::npos;
        m_session->GetApplicationRole()->Init(options);
        ASSERT_EQ(m_session->GetApplicationRole()->IsOffice(), office);
        Rebuild();
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.type) + (office ? " office" : ""));
            ASSERT_NE(Type(c.type), nullptr);
            EXPECT_EQ(Type(c.type)->GetObjectRights()->GetUserRights(),
                      office ? c.office : c.other);
        }
    }
}

TEST_F(ElementTypeRightsTest, DumpRightsPrintsTheRecord) {
    Rebuild();
    const std::string path = "rights.txt";
    std::FILE* stream = std::fopen(path.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    Type("R_GRAND")->DumpRights(stream);
    Type("R_GRAND")->DumpRights(nullptr);
    std::fclose(stream);
    EXPECT_EQ(testsupport::ReadFile(path),
              "\n\n\tElement=\"R_GRAND\""
              "\n\t\t\"DefaultGroup =G1\""
              "\n\t\t\"DefWorldGroup=WORLD\""
              "\n\t\t\"DefaultOwner =bob\""
              "\n\t\t\"OwnerRights=+R+W+D-C-O-G-A\" "
              "\n\t\t\"GroupRights=+R-W-D+C-O-G-A\" "
              "\n\t\t\"DefaultRights=+R-W-D-C-O-G-A\" "
              "\n\t\t\"Current Users ElementTypeRights=+R-W+D-C-O-G-A\" ");
}

} // namespace
