/*
 * Checks what a session offers once a login on a test database has succeeded. The login gives the
 * session its object model, and a context that was given nothing but the session reaches the same
 * model and document types through it. The tests then call, look up and dump functions by way of
 * the session and read rights through the context.
 */
#include "types/object_model.h"

#include "functions/framework/public_func_list.h"
#include "script/folder_type_symbol.h"
#include "script/vtl_db_wd.h"
#include "session/login_on_database.h"
#include "session/vantrel_user.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

class ObjectModelSessionTest : public logintest::LoginOnDatabase {
protected:
    void SetUp() override {
        LoginOnDatabase::SetUp();
        m_session = Session(m_made.ini_file);
        // A failed login is a fatal failure in SetUp, so gtest does not go on to the test body.
        ASSERT_EQ(Login(*m_session, m_made.demo_user, m_made.demo_password), S_OK);
        m_context.setCU(m_session.p);
    }

    CComPtr<CVANTRELUser> m_session;
    VTL_DB_WD m_context;
};

TEST_F(ObjectModelSessionTest, TheLoginMakesTheDispatchOfTheSession) {
    ASSERT_NE(m_session->GetObjectModel(), nullptr);
    EXPECT_EQ(m_context.getOM(), m_session->GetObjectModel());
    ASSERT_NE(m_session->GetObjectModel()->GetDty(), nullptr);
    EXPECT_EQ(m_context.getDocTypes(), m_session->GetObjectModel()->GetDty());
    EXPECT_EQ(m_session->GetDty(), m_session->GetObjectModel()->GetDty());
    EXPECT_EQ(m_session->GetInternalFunctions()->GetDty(), m_session->GetObjectModel()->GetDty());

    struct Case {
        const char* name;
        int result;
        const char* errorlevel;
        bool exists;
    };
    // The order of the rows matters: an unknown name gives 99 but leaves Errorlevel as the row
    // before set it, "1" after ___Return_1 and "0" after ___Return_0.
    const Case kCases[] = {
        {"___Return_1", 1, "1", true},
        {"NoSuchFunction", 99, "1", false},
        {"___Return_0", 0, "0", true},
        {"Super.NoSuchFunction", 99, "0", false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(m_session->DispatchFunction(&m_context, c.name, nullptr, nullptr), c.result)
            << c.name;
        EXPECT_EQ(m_session->GetEnvString("Errorlevel"), c.errorlevel) << c.name;
        EXPECT_EQ(m_session->FunctionExists(&m_context, c.name), c.exists) << c.name;
    }
}

TEST_F(ObjectModelSessionTest, TypesWithoutRightsGrantEveryRight) {
    EXPECT_EQ(m_context.getTypeRights(), 1023);
    // 1023 has the ten lowest bits set; without 0x80 (128) it is 895.
    EXPECT_EQ(m_context.getElementRights(), 1023 & ~0x80) << "without a record nothing is locked";
    EXPECT_EQ(m_context.hasTypeRights("RWDCOGAL"), 1);
    EXPECT_FALSE(getFolderTypeSymbol(&m_context, "AttributeRela").has_value());
}

TEST_F(ObjectModelSessionTest, TheDumpListsTheBuiltInFunctions) {
    ASSERT_EQ(m_session->DumpFunctions("dump.txt"), 0);
    std::ifstream in("dump.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string dump = text.str();
    // With position 0, rfind can match only at the start, so the dump must begin with this
    // heading, line break included.
    EXPECT_EQ(dump.rfind("\ninternal functions \n", 0), 0u);
    EXPECT_NE(dump.find("___Return_0"), std::string::npos) << dump.substr(0, 400);
    EXPECT_NE(dump.find("___ErrLog"), std::string::npos);
}

} // namespace
