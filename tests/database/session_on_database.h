#pragma once
// Test support of the connection-handle tests: a session on a fresh database made by the set-up
// tool, with a scripted client, a "vantrel.ini" of the test's choosing in the current directory
// handed to the session and its access item, and the default entry in the session's list as the
// login makes it.

#include "base/ini_file.h"
#include "base/password_cipher.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "session/vantrel_user.h"
#include "support/database_fixture.h"
#include "support/scripted_client.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace dbtest {

inline CComBSTR B(const std::string& text) {
    return CComBSTR(std::string_view(text));
}

// The cipher text of a password under the test database's key.
inline std::string Cipher(const std::string& password) {
    char buffer[256] = {};
    EXPECT_EQ(CSWProtect::cipherPwd(password.c_str(), static_cast<int>(password.size()), buffer,
                                    sizeof buffer),
              0);
    return buffer;
}

// Counts the entries of a log file that carry the code.
inline int LinesWithCode(const char* file, int code) {
    const std::string log = testsupport::ReadFile(file);
    const std::string tag = "(" + std::to_string(100000 + code).substr(1) + ")";
    int count = 0;
    for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1))
        ++count;
    return count;
}

class SessionOnDatabase : public testing::Test {
protected:
    // On an Oracle database when oracle is set, else on an MS SQL one.
    explicit SessionOnDatabase(bool oracle = false) : m_db(oracle) {}
    void SetUp() override { m_session.SetUserInteraction(m_client); }

    // Section CONNECT with the database's connect string and the extra lines, and, when
    // dbPassword is given, section _VTLUSR_ with the database login and the password's cipher.
    std::string IniText(const std::string& connectExtra = "",
                        const char* dbPassword = nullptr) const {
        std::string text =
            "[CONNECT]\nCONNECTSTRING=" + m_db.setup().connect_string + "\n" + connectExtra;
        if (dbPassword)
            text +=
                "[_VTLUSR_]\nDBUSER=" + m_db.login() + "\nDBPASSWORD=" + Cipher(dbPassword) + "\n";
        return text;
    }
    // Writes "vantrel.ini" with the text and uses it.
    void UseIni(const std::string& text) {
        testsupport::WriteFile("vantrel.ini", text);
        UseIniFile("vantrel.ini");
    }
    // Hands the ini file to the session and its access item, and adds the default entry to the
    // session's list when the list has none yet.
    void UseIniFile(const std::string& path) {
        m_session.SetIniFile(std::make_unique<IniFile>(path.c_str(), 1));
        m_session.GetDatabaseAccessItem().SetIniFile(m_session.GetIniFile());
        CConnectionList& list = m_session.GetConnectionHandles();
        if (list.GetConnectionCount() == 0) {
            auto entry = CConnectionFactory::GetInstance().CreateConnection(
                &m_session, database::kDefaultConnectionName);
            ASSERT_NE(entry, nullptr);
            ASSERT_TRUE(list.AddConnection(std::move(entry), database::kDefaultConnectionName));
        }
    }
    // The set-up tool's ini with the database login, read into the default entry as the login's
    // connect does.
    CConnectionBase* DefaultEntryWithLogin() {
        UseIniFile(m_db.setup().ini_file);
        CConnectionBase* entry = m_session.GetDatabaseAccessItem().GetConnectionById(0);
        entry->ReadConnectString(&m_session);
        entry->ReadDBUserFromIni(&m_session);
        return entry;
    }

    testsupport::TestDatabase m_db;
    CComPtr<testsupport::ScriptedClient> m_client = testsupport::ScriptedClient::Create();
    CVANTRELUser m_session;
};

} // namespace dbtest
