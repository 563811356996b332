#include "client/demo_database.h"

#include "base/ini_file.h"
#include "client/terminal.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "platform/crypto/key_file.h"
#include "platform/dbserver/database_setup.h"
#include "session/vantrel_user.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {

// The server's number of this session, a new key from the key procedure and the number of
// other hosts' connections of this application.
void ShowSessionFacts(CVantrelConnection& handle) {
    PrintLine("session id: " + std::to_string(handle.GetSessionID()));
    const double key = handle.GetNewQELKEY(nullptr);
    char keyText[64];
    std::snprintf(keyText, sizeof keyText, "%.0f", key);
    PrintLine(key < 0 ? std::string("no new key (see errlog.err)")
                      : std::string("new key:    ") + keyText);
    PrintLine("connected clients of other hosts: " +
              std::to_string(handle.GetConnectedClientCount()));
}

} // namespace

void ShowDatabaseConnection() {
    PrintSection("Database connection");
    platform::dbserver::DatabaseSetup setup;
    setup.folder = "demo-db";
    setup.key_file = platform::crypto::key_file_path();
    platform::dbserver::DatabaseSetupResult made;
    try {
        made = platform::dbserver::CreateDatabase(setup);
    } catch (const std::exception& e) {
        PrintLine(std::string("cannot create the demo database: ") + e.what());
        return;
    }
    PrintLine("demo database " + made.database_file + " with its " + made.ini_file);

    // A session with the new ini file and its default connection, as the login makes them.
    CVANTRELUser session;
    session.SetIniFile(std::make_unique<IniFile>(made.ini_file.c_str(), 1));
    session.GetDatabaseAccessItem().SetIniFile(session.GetIniFile());
    CConnectionList& connections = session.GetConnectionHandles();
    std::unique_ptr<CConnectionBase> entry = CConnectionFactory::GetInstance().CreateConnection(
        &session, database::kDefaultConnectionName);
    if (!entry || !connections.AddConnection(std::move(entry), database::kDefaultConnectionName)) {
        PrintLine("no default connection can be made (see errlog.err)");
        return;
    }
    CConnectionBase* defaultEntry = connections.GetConnectionById(0);
    defaultEntry->ReadConnectString(&session);
    defaultEntry->ReadDBUserFromIni(&session);

    // A connection handle opened with the ini's database user; its password stays in memory.
    CVantrelConnection handle(&session, database::kDefaultConnectionName);
    const CComBSTR user(std::string_view(handle.GetDBUser()));
    const CComBSTR password(std::string_view(handle.GetDBPassword()));
    if (handle.ConnectADO(user, password) != 1) {
        PrintLine("the connection could not be opened: " + defaultEntry->GetLastErrorText());
        return;
    }
    PrintLine("connected as database user " + handle.GetDBUser());
    PrintLine("server:   " + handle.GetServerName());
    PrintLine("database: " + handle.GetDatabaseName());
    ShowSessionFacts(handle);
}
