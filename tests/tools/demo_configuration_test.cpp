// The user tables under the demo configuration, on both personalities: the rows of users, groups
// and memberships are written by administrators alone. The demo user reads them but neither
// writes another user's password nor makes himself a member of the administrators; an
// administrator writes them, and a password he writes is stored as its cipher text.
#include "base/kernel_rights.h"
#include "base/password_cipher.h"
#include "database/user_rows.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "session/login_on_database.h"
#include "session/vantrel_user.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using dbtest::Literal;
using logintest::B;

constexpr HRESULT kLoginRefused = static_cast<HRESULT>(0x50000003);
constexpr LONG kRead = 0x01;
// R W D C O G A: the lock L is the record's own, never the type's.
constexpr LONG kAllButTheLock = 0x7F;

std::string Cipher(const std::string& password) {
    char buffer[128] = {};
    CSWProtect::cipherPwd(password.c_str(), static_cast<int>(password.size()), buffer,
                          sizeof buffer);
    return buffer;
}

// Keys of the rows the test adds besides the set-up tool's.
constexpr int kAdministrators = 5000;
constexpr int kAdmin = 5001;
constexpr int kOther = 5003;

class DemoConfigurationUsers : public logintest::LoginOnDatabase,
                               public testing::WithParamInterface<bool> {
protected:
    DemoConfigurationUsers() : LoginOnDatabase(GetParam()) {}
    void SetUp() override {
        MakeDatabase(true);
        // An administrator, and another user of the demo group.
        Run("INSERT INTO USER_GROUP (QELKEY, GROUPID) VALUES (" + std::to_string(kAdministrators) +
            ", 'ADMINISTRATORS')");
        AddUser(kAdmin, "admin", "Admin-Pass-1", std::to_string(kAdministrators));
        AddUser(kOther, "other", "Other-Pass-1", DemoGroup());
    }
    std::string DemoGroup() { return "(SELECT QELKEY FROM USER_GROUP WHERE GROUPID = 'DEMO')"; }
    // The user with the password's cipher text, active in the group and a member of it; the
    // membership's key follows the user's.
    void AddUser(int key, const std::string& user, const std::string& password,
                 const std::string& group) {
        Run("INSERT INTO VTL_USER (QELKEY, USERID, PASSWORD, ACTIVE_GROUP) VALUES (" +
            std::to_string(key) + ", " + Literal(user) + ", " + Literal(Cipher(password)) + ", " +
            group + ")");
        Run("INSERT INTO XREF_USER (QELKEY, PARENT_QELKEY, CHILD_QELKEY) VALUES (" +
            std::to_string(key + 1) + ", " + std::to_string(key) + ", " + group + ")");
    }
    CComPtr<CVANTRELUser> LoggedIn(const std::string& user, const std::string& password) {
        CComPtr<CVANTRELUser> session = Session(m_made.ini_file);
        EXPECT_EQ(Login(*session, user, password), 0) << user;
        return session;
    }
    std::string Single(const std::string& query) {
        return dbtest::Single(Admin(), query).value_or("(null)");
    }
    // The row of the folder whose column holds the value, as the session's client reads it.
    static CComPtr<IRecordBuffer> Row(CVANTRELUser& session, const char* folderName,
                                      const char16_t* column, const CComVariant& value) {
        CComPtr<IVantrelFolder> folder;
        EXPECT_EQ(session.GetFolder(B(folderName), &folder), S_OK) << folderName;
        if (folder == nullptr)
            return nullptr;
        CComPtr<IRecordBuffer> wanted;
        EXPECT_EQ(folder->CreateBuffer(&wanted), S_OK);
        {
            const KernelRights guard(session.GetKernelRightsCounter());
            EXPECT_EQ(wanted->SetValue(CComVariant(column), value), S_OK);
        }
        CComPtr<IRecordBuffer> row;
        LONG count = 0;
        EXPECT_EQ(folder->GetRecordByKey(wanted, &row, &count), S_OK) << folderName;
        EXPECT_EQ(count, 1) << folderName;
        return row;
    }
    // A new row of the folder with the values set as the server's own code sets them.
    static CComPtr<IRecordBuffer>
    NewRow(CVANTRELUser& session, const char* folderName,
           const std::vector<std::pair<const char16_t*, CComVariant>>& values) {
        CComPtr<IVantrelFolder> folder;
        EXPECT_EQ(session.GetFolder(B(folderName), &folder), S_OK) << folderName;
        CComPtr<IRecordBuffer> row;
        EXPECT_EQ(folder->CreateBuffer(&row), S_OK);
        const KernelRights guard(session.GetKernelRightsCounter());
        for (const auto& [column, value] : values)
            EXPECT_EQ(row->SetValue(CComVariant(column), value), S_OK) << folderName;
        return row;
    }
    static bool IsAdmin(CVANTRELUser& session) {
        VARIANT_BOOL admin = VARIANT_FALSE;
        EXPECT_EQ(session.IsAdmin(&admin), S_OK);
        return admin != VARIANT_FALSE;
    }
};

INSTANTIATE_TEST_SUITE_P(Personalities, DemoConfigurationUsers, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

TEST_P(DemoConfigurationUsers, TheDemoUserReadsTheUserTablesButWritesNoRowOfThem) {
    CComPtr<CVANTRELUser> demo = LoggedIn("demo", m_made.demo_password);
    ASSERT_FALSE(IsAdmin(*demo));
    // What the user tables hold that his writes would change.
    const auto tables = [&] {
        return Single("SELECT COUNT(*) FROM VTL_USER") + " " +
               Single("SELECT COUNT(*) FROM USER_GROUP") + " " +
               Single("SELECT COUNT(*) FROM XREF_USER") + " " +
               Single("SELECT PASSWORD FROM VTL_USER WHERE USERID = 'other'") + " " +
               Single("SELECT GROUPID FROM USER_GROUP WHERE QELKEY = (SELECT ACTIVE_GROUP FROM "
                      "VTL_USER WHERE USERID = 'demo')") +
               " " +
               Single("SELECT CHILD_QELKEY FROM XREF_USER WHERE QELKEY = " +
                      std::to_string(kOther + 1));
    };
    const std::string before = tables();
    // Rows he reads and would change: each field by the client's own write, and by a write that
    // reached the record otherwise (a script's, the server's).
    struct Change {
        const char* name;
        const char* folder;
        const char16_t* keyColumn;
        CComVariant key;
        const char16_t* field;
        CComVariant value;
    };
    // The table's name with the owner part each server reads.
    const std::string ownerName = std::string(GetParam() ? "VANTREL" : "dbo") + ".VTL_USER";
    const Change kChanges[] = {
        {"another user's password", "VTL_USER", u"QELKEY", CComVariant(LONG(kOther)), u"PASSWORD",
         CComVariant(u"Taken-Over-1")},
        {"the same through a name in lower case", "vtl_user", u"QELKEY", CComVariant(LONG(kOther)),
         u"PASSWORD", CComVariant(u"Taken-Over-1")},
        {"the same through the owner's name", ownerName.c_str(), u"QELKEY",
         CComVariant(LONG(kOther)), u"PASSWORD", CComVariant(u"Taken-Over-1")},
        {"the active group of a user, renamed", "VIEW_USER", u"QELKEY", CComVariant(LONG(kOther)),
         u"GROUPID", CComVariant(u"ADMINISTRATORS")},
        {"his group, renamed", "USER_GROUP", u"QELKEY",
         CComVariant(
             LONG(std::stoi(Single("SELECT QELKEY FROM USER_GROUP WHERE GROUPID = 'DEMO'")))),
         u"GROUPID", CComVariant(u"ADMINISTRATORS")},
        {"another user's membership, moved to the administrators", "XREF_USER", u"QELKEY",
         CComVariant(LONG(kOther + 1)), u"CHILD_QELKEY", CComVariant(LONG(kAdministrators))},
    };
    for (const Change& c : kChanges) {
        CComPtr<IRecordBuffer> row = Row(*demo, c.folder, c.keyColumn, c.key);
        ASSERT_NE(row, nullptr) << c.name;
        LONG rights = 0;
        EXPECT_EQ(row->get_ElementRights(&rights), S_OK);
        EXPECT_EQ(rights, kRead) << c.name;
        EXPECT_EQ(row->SetValue(CComVariant(c.field), c.value), E_ACCESSDENIED) << c.name;
        {
            const KernelRights guard(demo->GetKernelRightsCounter());
            ASSERT_EQ(row->SetValue(CComVariant(c.field), c.value), S_OK) << c.name;
        }
        EXPECT_EQ(row->Update(), E_ACCESSDENIED) << c.name;
        EXPECT_EQ(row->Delete(), E_ACCESSDENIED) << c.name;
    }
    // Rows he would add: a group, his own membership in the administrators' group, a user.
    const struct {
        const char* name;
        CComPtr<IRecordBuffer> row;
    } kNewRows[] = {
        {"a group", NewRow(*demo, "USER_GROUP", {{u"GROUPID", CComVariant(u"ADMINISTRATORS2")}})},
        {"his membership",
         NewRow(*demo, "XREF_USER",
                {{u"PARENT_QELKEY", CComVariant(LONG(std::stoi(Single(
                                        "SELECT QELKEY FROM VTL_USER WHERE USERID = 'demo'"))))},
                 {u"CHILD_QELKEY", CComVariant(LONG(kAdministrators))}})},
        {"a user", NewRow(*demo, "VTL_USER",
                          {{u"USERID", CComVariant(u"intruder")},
                           {u"PASSWORD", CComVariant(u"Intruder-1")}})},
    };
    for (const auto& n : kNewRows)
        EXPECT_EQ(n.row->Insert(), E_ACCESSDENIED) << n.name;

    EXPECT_EQ(tables(), before);
    demo.Release();
    EXPECT_FALSE(IsAdmin(*LoggedIn("demo", m_made.demo_password))) << "his next session";
    EXPECT_EQ(Login(*Session(m_made.ini_file), "other", "Taken-Over-1"), kLoginRefused);
    EXPECT_EQ(Login(*Session(m_made.ini_file), "other", "Other-Pass-1"), 0);
}

TEST_P(DemoConfigurationUsers, AnAdministratorWritesTheUserTablesAndPasswordsAsCipherTexts) {
    CComPtr<CVANTRELUser> admin = LoggedIn("admin", "Admin-Pass-1");
    ASSERT_TRUE(IsAdmin(*admin));
    CComPtr<IRecordBuffer> other = Row(*admin, "VTL_USER", u"QELKEY", CComVariant(LONG(kOther)));
    ASSERT_NE(other, nullptr);
    LONG rights = 0;
    EXPECT_EQ(other->get_ElementRights(&rights), S_OK);
    EXPECT_EQ(rights, kAllButTheLock);
    ASSERT_EQ(other->SetValue(CComVariant(u"PASSWORD"), CComVariant(u"Reset-Pass-2")), S_OK);
    ASSERT_EQ(other->Update(), 0);
    EXPECT_EQ(Single("SELECT PASSWORD FROM VTL_USER WHERE USERID = 'other'"),
              Cipher("Reset-Pass-2"));

    // A new user with a password, active in the demo group and a member of it.
    const LONG demoGroup =
        std::stoi(Single("SELECT QELKEY FROM USER_GROUP WHERE GROUPID = 'DEMO'"));
    CComPtr<IRecordBuffer> added = NewRow(*admin, "VTL_USER",
                                          {{u"USERID", CComVariant(u"third")},
                                           {u"PASSWORD", CComVariant(u"Third-Pass-3")},
                                           {u"ACTIVE_GROUP", CComVariant(demoGroup)}});
    ASSERT_EQ(added->Insert(), 0);
    CComVariant key;
    ASSERT_EQ(added->GetValue(CComVariant(u"QELKEY"), &key), S_OK);
    ASSERT_EQ(Single("SELECT PASSWORD FROM VTL_USER WHERE USERID = 'third'"),
              Cipher("Third-Pass-3"));
    CComPtr<IRecordBuffer> membership = NewRow(
        *admin, "XREF_USER", {{u"PARENT_QELKEY", key}, {u"CHILD_QELKEY", CComVariant(demoGroup)}});
    ASSERT_EQ(membership->Insert(), 0);
    admin.Release();

    EXPECT_EQ(Login(*Session(m_made.ini_file), "other", "Other-Pass-1"), kLoginRefused);
    EXPECT_EQ(Login(*Session(m_made.ini_file), "other", "Reset-Pass-2"), 0);
    EXPECT_EQ(Login(*Session(m_made.ini_file), "third", "Third-Pass-3"), 0);
    // No plain text was stored that the login would have taken over.
    EXPECT_EQ(Single("SELECT PASSWORD FROM VTL_USER WHERE USERID = 'third'"),
              Cipher("Third-Pass-3"));
}

} // namespace
