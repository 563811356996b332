#include "database/vantrel_connection.h"

#include "base/heap_text.h"
#include "session_on_database.h"
#include "user_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using dbtest::B;
using dbtest::Cipher;
using dbtest::LinesWithCode;
using testsupport::ReadFile;

class LoginConnectTest : public dbtest::SessionOnDatabase {
protected:
    CConnectionBase* DefaultEntry() {
        return m_session->GetDatabaseAccessItem().GetConnectionById(0);
    }
    // Every file below the folder that holds the text.
    static std::vector<std::string> FilesHolding(const std::filesystem::path& folder,
                                                 const std::string& text) {
        std::vector<std::string> found;
        for (const auto& file : std::filesystem::recursive_directory_iterator(folder)) {
            if (file.is_regular_file() &&
                ReadFile(file.path().string()).find(text) != std::string::npos)
                found.push_back(file.path().string());
        }
        return found;
    }
    // The session variables whose text holds the text.
    std::vector<std::string> VariablesHolding(const std::string& text) {
        std::vector<std::string> found;
        char* block = m_session->GetEnvironment().getSortedBlock(1);
        for (const char* p = block; p && *p; p += std::strlen(p) + 1) {
            if (std::string(p).find(text) != std::string::npos)
                found.push_back(p);
        }
        mem_free(block);
        return found;
    }
};

TEST_F(LoginConnectTest, ABlankUserIdIsRefusedBeforeTheDatabaseIsOpened) {
    UseIni(IniText());
    for (const CComBSTR& user : {B(""), B("  \t "), CComBSTR()}) {
        m_client->ClearCalls();
        CVantrelConnection handle(m_session.p, "QELDefaultConnection");
        EXPECT_EQ(handle.Connect(user, B(m_db.password()), 0), E_FAIL);
        EXPECT_EQ(handle.IsConnected(), 0);
        const auto boxes = m_client->CallsOf("MessageBox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].args,
                  (std::vector<std::string>{m_session->GetUtexText("GUI1407"),
                                            m_session->GetUtexText("GUI1405"), "48"}));
    }
    EXPECT_EQ(DefaultEntry()->GetName(), "") << "the connect string was not read";
    EXPECT_EQ(m_session->GetEnvironment().isReadonly("USERID"), 1);
}

TEST_F(LoginConnectTest, AMissingConnectStringIsLoggedWithoutAMessage) {
    UseIni(IniText());
    // The ini changes after the default entry was made.
    testsupport::WriteFile("empty.ini", "[_VTLUSR_]\nDBUSER=" + m_db.login() + "\n");
    m_session->SetIniFile(std::make_unique<IniFile>("empty.ini", 1));
    DefaultEntry()->SetConnectString(B("left over"));

    CVantrelConnection handle(m_session.p, "QELDefaultConnection");
    EXPECT_EQ(handle.Connect(B("anna"), B("pw"), 0), E_FAIL);
    EXPECT_TRUE(m_client->Calls().empty());
    EXPECT_EQ(LinesWithCode("errlog.err", 2039), 1);
    EXPECT_NE(ReadFile("errlog.err")
                  .find("Der Connect-String in der Datei vantrel.ini ist ung\xFCltig. Eine "
                        "Anmeldung ist nicht m\xF6glich. Bitte wenden Sie sich an Ihren "
                        "Systembetreuer."),
              std::string::npos);
    EXPECT_EQ(DefaultEntry()->GetConnectString().Length(), 0u);
    EXPECT_EQ(handle.IsConnected(), 0);
}

TEST_F(LoginConnectTest, WithoutADatabaseUserTheServerLoginDecides) {
    UseIni(IniText());
    {
        CVantrelConnection refused(m_session.p, "QELDefaultConnection");
        EXPECT_EQ(refused.Connect(B(m_db.login()), B("not the password"), 0), E_FAIL);
        EXPECT_EQ(m_client->CallsOf("MessageBox").size(), 1u);
    }
    m_client->ClearCalls();
    CVantrelConnection handle(m_session.p, "QELDefaultConnection");
    EXPECT_EQ(handle.Connect(B(m_db.login()), B(m_db.password()), 0), 0);
    EXPECT_TRUE(m_client->Calls().empty());
    EXPECT_EQ(handle.IsConnected(), 1);
    EXPECT_EQ(m_session->GetUserIDRef(), m_db.login());
    EXPECT_EQ(m_session->GetEnvironment().get("USERID").value_or("(unset)"), m_db.login());

    CConnectionBase* entry = DefaultEntry();
    EXPECT_EQ(entry->GetName(), m_db.setup().connect_string) << "the connect string names it";
    EXPECT_EQ(entry->GetDBUser(), "");
    EXPECT_EQ(entry->GetCurrentCatalog(), "VANTREL");
    EXPECT_EQ(entry->GetSchemaOwnerText(), "dbo");
    EXPECT_EQ(entry->GetKeyObjectsFlag() + entry->GetDMLObjectsFlag() +
                  entry->GetCreateKeyProcFlag() + entry->GetKeygenVincProcFlag(),
              0);
    EXPECT_EQ(handle.GetDatabaseName(), "VANTREL");
    EXPECT_EQ(handle.GetServerName(), m_db.folder().string());
}

TEST_F(LoginConnectTest, AWrongDatabasePasswordIsShownAsAConnectFailure) {
    UseIni(IniText("", "wrong database password"));
    CVantrelConnection handle(m_session.p, "QELDefaultConnection");
    EXPECT_EQ(handle.Connect(B("anna"), B("her password"), 0), E_FAIL);
    const auto boxes = m_client->CallsOf("MessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].args, (std::vector<std::string>{m_session->GetUtexText("GUI1401") + "\n\r" +
                                                           m_session->GetUtexText("GUI1402"),
                                                       m_session->GetUtexText("GUI1405"), "48"}));
    EXPECT_EQ(LinesWithCode("errlog.err", 2000), 1);
    EXPECT_EQ(DefaultEntry()->GetDBUser(), m_db.login());
    EXPECT_EQ(handle.IsConnected(), 0);
}

TEST_F(LoginConnectTest, ThroughTheDatabaseUserTheUserTableDecides) {
    DefaultEntryWithLogin();
    {
        CVantrelConnection admin(m_session.p, "QELDefaultConnection");
        ASSERT_TRUE(admin.Reconnect());
        dbtest::UserRows rows(admin.GetADOConnection());
        rows.AddUser("anna", Cipher("her-pw"));
        rows.AddUser("expired", Cipher("pw"), 0, ", VALID_UNTIL", ", '2000-01-01'");
    }
    struct Case {
        const char* user;
        const char* password;
        int autoLogin;
        HRESULT want;
        bool refusedMessage; // the GUI1403 message of a failed password check
    };
    const Case kCases[] = {
        {"anna", "wrong", 0, E_FAIL, true},
        {"nobody", "", 1, E_FAIL, true},
        {"expired", "pw", 0, static_cast<HRESULT>(0x50000002), false},
        {"anna", "wrong", 1, 0, false},
        {"anna", "her-pw", 0, 0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.password);
        m_client->ClearCalls();
        CVantrelConnection handle(m_session.p, "QELDefaultConnection");
        EXPECT_EQ(handle.Connect(B(c.user), B(c.password), c.autoLogin), c.want);
        const auto boxes = m_client->CallsOf("MessageBox");
        ASSERT_EQ(boxes.size(), c.refusedMessage ? 1u : 0u);
        if (c.refusedMessage) {
            EXPECT_EQ(
                boxes[0].args,
                (std::vector<std::string>{
                    m_session->GetUtexText("GUI1403") + "\n\r" + m_session->GetUtexText("GUI1404"),
                    m_session->GetUtexText("GUI1405") + " - " + m_session->GetProductInfo(0),
                    "48"}));
        }
    }
    CConnectionBase* entry = DefaultEntry();
    EXPECT_EQ(entry->GetName(), m_db.folder().string() + ".VANTREL");
    EXPECT_FALSE(entry->GetServerVersion().empty());
    EXPECT_EQ(entry->GetKeyObjectsFlag(), 1);
    EXPECT_EQ(entry->GetCurrentCatalog(), "VANTREL");
    EXPECT_EQ(m_session->GetUserIDRef(), "anna");
}

TEST_F(LoginConnectTest, UserDataThatCannotBeReadRefusesTheLogin) {
    DefaultEntryWithLogin();
    {
        CVantrelConnection admin(m_session.p, "QELDefaultConnection");
        ASSERT_TRUE(admin.Reconnect());
        dbtest::UserRows rows(admin.GetADOConnection());
        rows.AddUser("anna", std::nullopt);
        dbtest::Run(admin.GetADOConnection(), "DROP VIEW VIEW_USER");
    }
    CVantrelConnection handle(m_session.p, "QELDefaultConnection");
    EXPECT_EQ(handle.Connect(B("anna"), B(""), 0), static_cast<HRESULT>(0x50000003));
    EXPECT_EQ(LinesWithCode("dw_error.err", 2040), 1);
}

TEST_F(LoginConnectTest, NoPasswordIsWrittenToAFileOrAVariable) {
    const std::string& password = m_db.password();
    // A connect string that carries the password itself, in the mode without a database user.
    UseIni("[CONNECT]\nCONNECTSTRING=" + m_db.setup().connect_string + ";User ID=" + m_db.login() +
           ";Password=" + password + "\n");
    m_session->GetEnvironment().put("_DB_TRACE_=65535");
    m_session->GetEnvironment().put("_DB_ERR_OUTPUT_=7");
    {
        CVantrelConnection failed(m_session.p, "QELDefaultConnection");
        EXPECT_EQ(failed.Connect(B(m_db.login()), B("typed wrongly"), 0), E_FAIL);
        failed.ReportConnectError(true);
    }
    const auto reports = m_client->CallsOf("MessageBox");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[1].args[0].find("Initial Catalog=VANTREL"), std::string::npos)
        << "the name is shown without its password: " << reports[1].args[0];
    for (const auto& call : reports)
        EXPECT_EQ(call.args[0].find(password), std::string::npos) << call.args[0];
    EXPECT_EQ(LinesWithCode("errlog.err", 2160), 1);

    CVantrelConnection handle(m_session.p, "QELDefaultConnection");
    EXPECT_EQ(handle.Connect(B(m_db.login()), B(password), 0), 0);
    EXPECT_TRUE(handle.ObjectExists("sp_password", CConnectionBase::kObjectProcedure));
    handle.ReportConnectError(false);

    // Only the ini file that the test wrote with the password holds it.
    EXPECT_EQ(FilesHolding(std::filesystem::current_path(), password),
              std::vector<std::string>{(std::filesystem::current_path() / "vantrel.ini").string()});
    EXPECT_EQ(FilesHolding(m_db.folder(), password), std::vector<std::string>{});
    EXPECT_EQ(VariablesHolding(password), std::vector<std::string>{});
}

} // namespace
