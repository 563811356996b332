#pragma once
// Test support of the login tests: a database that the set-up tool made with its demo user in
// "db" below the test's working directory (an Oracle one when asked), sessions on an ini file
// with a scripted client, their logins, and connections as the database's server login.

#include "platform/ado/connection.h"
#include "platform/com/code_page.h"
#include "session/vantrel_user.h"
#include "support/scripted_client.h"
#include "support/setup_ini_text.h"
#include "support/temp_dir.h"
#include "tools/database_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace logintest {

inline CComBSTR B(const std::string& text) {
    return CComBSTR(std::string_view(text));
}

class LoginOnDatabase : public testing::Test {
protected:
    explicit LoginOnDatabase(bool oracle = false) : m_oracle(oracle) {}
    void SetUp() override { MakeDatabase(); }
    void TearDown() override { unsetenv("VANTREL_KEYFILE"); }
    // Makes the database in "db" (with the demo configuration when asked) and names its key file
    // in VANTREL_KEYFILE.
    void MakeDatabase(bool demoConfiguration = false) {
        tools::DatabaseSetup setup;
        setup.folder = (std::filesystem::current_path() / "db").string();
        setup.oracle = m_oracle;
        setup.demo_user = "demo";
        setup.demo_configuration = demoConfiguration;
        m_made = tools::CreateDatabase(setup);
        setenv("VANTREL_KEYFILE", m_made.key_file.c_str(), 1);
    }
    // A new session with the scripted client whose start options name the folder of the ini
    // file "vantrel.ini" (VTLETC), where the login's start-up environment finds it.
    CComPtr<CVANTRELUser> Session(const std::string& ini, const std::string& options = "") {
        const std::filesystem::path folder = std::filesystem::path(ini).parent_path();
        CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
        session->SetUserInteraction(m_client);
        const std::string start = "-DVTLETC='" + (folder.empty() ? "." : folder.string()) + "'";
        session->SetStartOptions((start + " " + options).c_str());
        return session;
    }
    HRESULT Login(CVANTRELUser& session, const std::string& user, const std::string& password,
                  bool token = false) {
        session.SetName(platform::com::AnsiToWide(user).c_str());
        session.SetAutoLoginToken(token);
        return session.Login(B(password));
    }
    // A connection to the database as its server login.
    _ConnectionPtr Admin() {
        _ConnectionPtr connection;
        connection.CreateInstance("ADODB.Connection");
        connection->Open(B(m_made.connect_string), B(m_made.login), B(m_made.password),
                         adOptionUnspecified);
        return connection;
    }
    // Writes "pw/vantrel.ini", the set-up tool's ini naming the empty password file "dbpw.ini",
    // and returns its path.
    std::string UsePasswordFile() {
        testsupport::WriteFile("dbpw.ini", "");
        std::filesystem::create_directory("pw");
        testsupport::WriteFile("pw/vantrel.ini", testsupport::IniTextNamingDatabase(m_made) +
                                                     "\nDBPassWwordFile=dbpw.ini\n");
        return "pw/vantrel.ini";
    }
    // A new session whose ini ("next/vantrel.ini") holds the set-up tool's connect section and
    // the password file's database user, as the next login after a password change uses them.
    CComPtr<CVANTRELUser> SessionAfterPasswordChange() {
        const std::string connect = testsupport::IniTextNamingDatabase(m_made);
        std::filesystem::create_directory("next");
        testsupport::WriteFile("next/vantrel.ini", connect.substr(0, connect.find("[_VTLUSR_]")) +
                                                       testsupport::ReadFile("dbpw.ini"));
        return Session("next/vantrel.ini");
    }
    // Runs the statement as the server login.
    void Run(const std::string& statement) {
        Admin()->Execute(B(statement), nullptr, adCmdText | adExecuteNoRecords);
    }

    const bool m_oracle;
    tools::DatabaseSetupResult m_made;
    CComPtr<testsupport::ScriptedClient> m_client = testsupport::ScriptedClient::Create();
};

} // namespace logintest
