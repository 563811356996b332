#pragma once
// Test support of the connection-handle tests: a session on a fresh database made by the set-up
// tool, with a scripted client, a "vantrel.ini" of the test's choosing in the current directory
// handed to the session and its access item, and the default entry in the session's list as the
// login makes it; a fixture with that entry's connection open; second clients of the database.

#include "base/ini_file.h"
#include "base/password_cipher.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "platform/ado/recordset.h"
#include "session/vantrel_user.h"
#include "support/database_fixture.h"
#include "support/log_lines.h"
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
using testsupport::LinesWithCode;

// The first column of the first row as text: "(no row)" without a row, "(null)" for NULL.
inline std::string ValueText(_Connection* connection, const std::string& query) {
    _RecordsetPtr rows = connection->Execute(B(query), nullptr, adCmdText);
    if (rows->GetEOF())
        return "(no row)";
    CComVariant value = rows->GetFields()->GetItem(CComVariant(0L))->GetValue();
    return SUCCEEDED(value.ChangeType(VT_BSTR)) ? CComBSTR(value.bstrVal).ToAnsi() : "(null)";
}

class SessionOnDatabase : public testing::Test {
protected:
    // On an Oracle database when oracle is set, else on an MS SQL one.
    explicit SessionOnDatabase(bool oracle = false) : m_db(oracle) {}
    void SetUp() override { m_session->SetUserInteraction(m_client); }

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
        m_session->SetIniFile(std::make_unique<IniFile>(path.c_str(), 1));
        m_session->GetDatabaseAccessItem().SetIniFile(m_session->GetIniFile());
        CConnectionList& list = m_session->GetConnectionHandles();
        if (list.GetConnectionCount() == 0) {
            auto entry = CConnectionFactory::GetInstance().CreateConnection(
                m_session.p, database::kDefaultConnectionName);
            ASSERT_NE(entry, nullptr);
            ASSERT_TRUE(list.AddConnection(std::move(entry), database::kDefaultConnectionName));
        }
    }
    // The set-up tool's ini with the database login, read into the default entry as the login's
    // connect does.
    CConnectionBase* DefaultEntryWithLogin() {
        UseIniFile(m_db.setup().ini_file);
        CConnectionBase* entry = m_session->GetDatabaseAccessItem().GetConnectionById(0);
        entry->ReadConnectString(m_session.p);
        entry->ReadDBUserFromIni(m_session.p);
        return entry;
    }
    // Gives another session the set-up tool's ini and its default entry, read as the login's
    // connect does; the entry, or null when it cannot be made.
    CConnectionBase* LoginEntry(CVANTRELUser& session) {
        session.SetUserInteraction(m_client);
        session.SetIniFile(std::make_unique<IniFile>(m_db.setup().ini_file.c_str(), 1));
        session.GetDatabaseAccessItem().SetIniFile(session.GetIniFile());
        auto made = CConnectionFactory::GetInstance().CreateConnection(
            &session, database::kDefaultConnectionName);
        if (!made || !session.GetConnectionHandles().AddConnection(
                         std::move(made), database::kDefaultConnectionName)) {
            ADD_FAILURE() << "no default entry";
            return nullptr;
        }
        CConnectionBase* entry = session.GetDatabaseAccessItem().GetConnectionById(0);
        entry->ReadConnectString(&session);
        entry->ReadDBUserFromIni(&session);
        return entry;
    }
    // A second client of the database: an ADO connection of its own, with the extra
    // "key=value" pairs.
    _ConnectionPtr OpenOther(const std::string& extra = "") const {
        _ConnectionPtr other;
        EXPECT_TRUE(SUCCEEDED(other.CreateInstance("ADODB.Connection")));
        other->Open(B(extra.empty() ? m_db.ConnectString() : m_db.ConnectString() + ";" + extra),
                    nullptr, nullptr, -1);
        return other;
    }

    testsupport::TestDatabase m_db;
    CComPtr<testsupport::ScriptedClient> m_client = testsupport::ScriptedClient::Create();
    CComPtr<CVANTRELUser> m_session = CVANTRELUser::Create();
};

// A session on a fresh database whose default entry holds the database login, with a handle on
// that entry's open connection.
class ConnectedSession : public SessionOnDatabase {
protected:
    explicit ConnectedSession(bool oracle = false) : SessionOnDatabase(oracle) {}
    void SetUp() override {
        SessionOnDatabase::SetUp();
        m_entry = DefaultEntryWithLogin();
        m_handle = std::make_unique<CVantrelConnection>(m_session.p, "QELDefaultConnection");
        ASSERT_TRUE(m_handle->Reconnect());
    }
    _ConnectionPtr& Connection() { return m_handle->GetADOConnection(); }
    // Runs the statement on the handle's connection.
    void Run(const std::string& statement) {
        Connection()->Execute(B(statement), nullptr, adCmdText | adExecuteNoRecords);
    }
    // Sets the session's database trace mask (_DB_TRACE_).
    void Trace(int mask) {
        m_session->GetEnvironment().put(("_DB_TRACE_=" + std::to_string(mask)).c_str());
    }

    CConnectionBase* m_entry = nullptr;
    std::unique_ptr<CVantrelConnection> m_handle;
};

} // namespace dbtest
