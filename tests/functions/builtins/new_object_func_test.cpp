// "___New_Object": the dispatch of "New_Object" through the object model, and its own conditions
// from the user's rights on the element type.
#include "functions/framework/framework_support.h"
#include "script/vtl_db_wd.h"
#include "session/login_on_database.h"
#include "support/entity_type_rights.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using frameworktest::LogMessages;

class NewObjectTest : public logintest::LoginOnDatabase {
protected:
    void SetUp() override {
        LoginOnDatabase::SetUp();
        m_session = Session(m_made.ini_file);
        ASSERT_EQ(Login(*m_session, m_made.demo_user, m_made.demo_password), S_OK);
        m_context.setCU(m_session.p);
    }
    int Call(const char* argument, const char* text) {
        return m_session->CallInternalFunction(&m_context, "___New_Object", argument, text);
    }

    CComPtr<CVANTRELUser> m_session;
    VTL_DB_WD m_context;
};

TEST_F(NewObjectTest, TheObjectModelMakesTheObject) {
    std::remove("errlog.err");
    EXPECT_EQ(Call("DEMO.NOTE", nullptr), 99) << "no module defines New_Object";
    ASSERT_EQ(LogMessages(5200).size(), 1u);
    EXPECT_NE(LogMessages(5200)[0].find("\"New_Object\""), std::string::npos);

    frameworktest::ProbeFunc& made =
        frameworktest::AddProbe(*m_session->GetInternalFunctions(), "New_Object", 0, 12);
    EXPECT_EQ(Call("DEMO.NOTE", "extra"), 12);
    ASSERT_EQ(made.seen.size(), 1u);
    EXPECT_EQ(made.seen[0].argument, "DEMO.NOTE");
    EXPECT_EQ(made.seen[0].text, "extra");
    // A call-source keyword is no order to make anything.
    EXPECT_EQ(Call("DEMO.NOTE", "PopUpMenu"), 0);
    EXPECT_EQ(Call("DEMO.NOTE", "check_cond3"), 0);
    EXPECT_EQ(made.seen.size(), 1u);
}

TEST_F(NewObjectTest, AvailableWithWriteAndCreateRightsOnTheType) {
    ASSERT_TRUE(testsupport::UseEntityTypeRights(*m_session,
                                                 {{"T_WC", {}, {{"DEMO", "+R+W+C"}}},
                                                  {"T_W", {}, {{"DEMO", "+R+W"}}},
                                                  {"T_C", {}, {{"DEMO", "+C"}}}},
                                                 "demo", "DEMO"));
    struct Case {
        const char* type;
        int condition2; // the answer to check_cond2
        int state;      // the table's condition state
    };
    const Case kCases[] = {
        {"T_WC", 1, 0x30}, {"T_W", 0, 0x32},
        {"T_C", 0, 0x32},  {"T_NONE", 1, 0x30}, // a type that defines no rights grants all
        {"", 0, 0x33},                          // no type: neither offered nor available
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Call(c.type, "check_cond1"), *c.type ? 1 : 0) << c.type;
        EXPECT_EQ(Call(c.type, "check_cond2"), c.condition2) << c.type;
        EXPECT_EQ(m_session->CheckInternalFunctionCondition(&m_context, "___New_Object", c.type),
                  c.state)
            << c.type;
    }
}

} // namespace
