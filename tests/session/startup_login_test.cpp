#include "base/ini_file.h"
#include "script/vtl_db_wd.h"
#include "session/application_role.h"
#include "session/login_on_database.h"
#include "types/menu_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using testsupport::WriteFile;

class StartupLogin : public logintest::LoginOnDatabase {
protected:
    void TearDown() override {
        unsetenv("SESSIONNAME");
        LoginOnDatabase::TearDown();
    }
};

std::string HostName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

TEST_F(StartupLogin, LoginBuildsTheStartupEnvironmentRoleAndMenuCommands) {
    setenv("SESSIONNAME", "RDP-Tcp#2", 1);
    WriteFile("keys.acc", "CTRL+S=Save\n");
    CComPtr<CVANTRELUser> sessions[4];
    for (auto& session : sessions) {
        session = Session(m_made.ini_file, "-office -DACCEL_FILE=keys.acc");
        ASSERT_EQ(Login(*session, "demo", m_made.demo_password), 0);
    }
    EXPECT_EQ(sessions[0]->GetComputerID(), HostName() + "RDP-Tcp#2");
    ASSERT_EQ(sessions[3]->GetSessionNumber(), 3);
    EXPECT_EQ(sessions[3]->GetComputerID(), HostName() + "3RDP-Tcp#2");

    CVANTRELUser& session = *sessions[3];
    ASSERT_NE(session.GetApplicationRole(), nullptr);
    EXPECT_TRUE(session.GetApplicationRole()->IsOffice());
    EXPECT_EQ(session.GetEnvString("IsOffice"), "1");
    VTL_DB_WD context;
    context.setCU(&session);
    EXPECT_EQ(context.checkCondition("isOffice() && !isWebServer()"), 1);
    ASSERT_NE(session.GetMenuCommands(), nullptr);
    CMenuCommands& commands = *session.GetMenuCommands();
    const auto* first = commands.GetCommand(commands.GetFirstCommandId());
    ASSERT_NE(first, nullptr) << "the accelerator file was read";
    EXPECT_EQ(first->m_command, "Save");
    EXPECT_FALSE(session.GetEnvString("VTLEXE").empty());
}

TEST_F(StartupLogin, TheIniOfTheConfiguredFolderReplacesOneHandedOver) {
    WriteFile("other.ini", "[CONNECT]\nCONNECTSTRING=nothing\n");
    CComPtr<CVANTRELUser> session = Session(m_made.ini_file);
    session->SetIniFile(std::make_unique<IniFile>("other.ini", 1));
    EXPECT_EQ(Login(*session, "demo", m_made.demo_password), 0);
}

// A counted object that records its end.
class Application : public platform::com::ComObject<Application, IUnknown> {
public:
    explicit Application(bool& gone) : m_gone(gone) {}
    ~Application() override { m_gone = true; }

private:
    bool& m_gone;
};

TEST(SessionApplication, TheSessionHoldsItsApplicationUntilItsEnd) {
    bool gone = false;
    CComPtr<IUnknown> client(new Application(gone));
    IUnknown* application = client;
    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    session->SetApplication(application);
    client.Release();
    EXPECT_FALSE(gone);
    EXPECT_EQ(session->GetApplication(), application);
    session->SetApplication(application); // the same object again keeps one reference
    session.Release();
    EXPECT_TRUE(gone);

    bool replacedGone = false;
    CComPtr<CVANTRELUser> other = CVANTRELUser::Create();
    other->SetApplication(new Application(replacedGone));
    other->SetApplication(nullptr);
    EXPECT_TRUE(replacedGone);
    EXPECT_EQ(other->GetApplication(), nullptr);
}

} // namespace
