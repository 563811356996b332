#include "client/demo_database.h"

#include "client/client_session.h"
#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "platform/com/code_page.h"
#include "session/vantrel_user.h"

#include <cstdio>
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
    const auto made = MakeDemoDatabase("demo-db");
    if (!made)
        return;
    PrintLine("demo database " + platform::com::Utf8ToAnsi(made->database_file) + " with its " +
              platform::com::Utf8ToAnsi(made->ini_file));

    // A session with the new ini file and its default connection, as the login makes them.
    const CComPtr<CVANTRELUser> session = NewClientSession();
    CConnectionBase* defaultEntry = OpenDemoSession(*session, made->ini_file);
    if (defaultEntry == nullptr) {
        PrintDemoFailure("no default connection can be made (see errlog.err)");
        return;
    }

    // A connection handle opened with the ini's database user; its password stays in memory.
    CVantrelConnection handle(session.p, database::kDefaultConnectionName);
    const CComBSTR user(std::string_view(handle.GetDBUser()));
    const CComBSTR password(std::string_view(handle.GetDBPassword()));
    if (handle.ConnectADO(user, password) != 1) {
        PrintDemoFailure("the connection could not be opened: " + defaultEntry->GetLastErrorText());
        return;
    }
    PrintLine("connected as database user " + handle.GetDBUser());
    PrintLine("server:   " + handle.GetServerName());
    PrintLine("database: " + handle.GetDatabaseName());
    ShowSessionFacts(handle);
}
