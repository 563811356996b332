// The rights functions: the letters of the record's rights and of the rights on its entity type,
// the lock's owner, their formats, and the forms that are not theirs. The record is a stand-in
// whose rights and OWNER the test sets; the rights on its entity types come from the demo
// session's object model, built over types that grant the user's group every right or a few.
#include "script/subst_rights.h"
#include "subst_record_fixture.h"
#include "support/entity_type_rights.h"
#include "support/folder_double.h"
#include "support/record_double.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using substtest::RecordSubstitution;

// A folder with one field, OWNER, of 300 characters.
class OwnerFolder : public testsupport::FolderDouble {
public:
    OwnerFolder() : FolderDouble("OWNED", "DEMO.DRAWING") {}
    HRESULT GetFieldNo(BSTR name, LONG* number) override {
        *number = CComBSTR(name).ToAnsi() == "OWNER" ? 0 : -1;
        return S_OK;
    }
    HRESULT GetFieldLen(LONG, LONG* length) override {
        *length = 300;
        return S_OK;
    }
};

// A record of that folder with its rights and owner.
class RightsRecord : public testsupport::RecordDouble {
public:
    RightsRecord(OwnerFolder& folder, const std::string& entityType, LONG rights, std::string owner)
        : RecordDouble(folder, "", entityType), m_rights(rights), m_owner(std::move(owner)) {}
    HRESULT get_FieldCount(LONG* count) override {
        *count = 1;
        return S_OK;
    }
    HRESULT GetValue(VARIANT, VARIANT* value) override {
        return CComVariant(std::string_view(m_owner)).Detach(value);
    }
    HRESULT get_ElementRights(LONG* rights) override {
        *rights = m_rights;
        return S_OK;
    }

private:
    LONG m_rights;
    std::string m_owner;
};

using RightsCalls = RecordSubstitution;

INSTANTIATE_TEST_SUITE_P(Personality, RightsCalls, testing::Values(false),
                         selectiontest::PersonalityName);

TEST_P(RightsCalls, LettersOfTheRightsAndTheLocksOwner) {
    constexpr LONG kLocked = 0x80;
    struct Case {
        LONG rights;
        std::string owner;
        const char* text;
        std::string want;
        const char* entityType = "RIGHTS.ALL";
    };
    const Case kCases[] = {
        {0xFF, "", "#(dynamicRights)|#(staticRights)", "RWDCL|RWDCOGAL"},
        {0, "", "#(staticRights)|#(staticRights:s1)", "RWO|WO", "RIGHTS.SOME"},
        {0x83, "", "#(dynamicRights)|#( DYNAMICRIGHTS :s1)", "RWL|WL"},
        {0x0C, "", "[#(dynamicRights)]", "[DC]"},
        {0, "", "[#(dynamicRights)]", "[]"},
        {kLocked, "  anna  ", "[#(LockUser)][#(LockUser:A)][# (LockUser )]", "[anna][ANNA][anna]"},
        {0x0F, "anna", "[#(LockUser)][#(LockUser:A)]", "[][]"},
        {kLocked, std::string(300, 'o'), "#(LockUser)", std::string(255, 'o')},
        // The next character after the keyword must be ":" or ")".
        {0xFF, "", "[#(dynamicRights x)][#(staticRightsX)]", "[][]"},
    };
    ASSERT_TRUE(
        testsupport::UseEntityTypeRights(*m_session,
                                         {{"RIGHTS.ALL", {}, {{"DEMO", "+R+W+D+C+O+G+A+L"}}},
                                          {"RIGHTS.SOME", {}, {{"DEMO", "+R+W+O"}}}},
                                         "DEMO", "DEMO"));
    OwnerFolder folder;
    for (const Case& c : kCases) {
        RightsRecord record(folder, c.entityType, c.rights, c.owner);
        VTL_DB_WD context;
        context.setCU(m_session.p);
        context.setIRecordBuffer(&record);
        context.setIFolder(&folder);
        EXPECT_EQ(Normal(c.text, &context), c.want) << c.text;
    }
    EXPECT_EQ(Normal("[#(dynamicRights)]"), "[]") << "no working-data context";
}

} // namespace
