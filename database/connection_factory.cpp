/*
 * Turns a connection name or connect string into a new connection entry. The default name is first
 * replaced by the connect string from the session's ini file; the provider found in that text then
 * decides which dialect class is made. Provider detection tries the text as a bare provider name
 * and then scans it as a connect string.
 */
#include "database/connection_factory.h"

#include "base/error_log.h"
#include "base/ini_file.h"
#include "database/mssql_connection.h"
#include "database/oracle_connection.h"
#include "interfaces/session.h"
#include "script/qel_token.h"

#include <cstring>
#include <strings.h>

namespace {

// Compares only the prefix's length, so a versioned value such as "SQLOLEDB.1" matches "sqloledb".
bool StartsWithNoCase(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

CConnectionFactory& CConnectionFactory::GetInstance() {
    static CConnectionFactory factory;
    return factory;
}

std::unique_ptr<CConnectionBase>
CConnectionFactory::CreateConnection(ISession* session, const std::string& name) const {
    std::string connectString = name;
    if (strcasecmp(name.c_str(), database::kDefaultConnectionName) == 0) {
        IniFile* ini = session ? session->GetIniFile() : nullptr;
        const char* configured = ini ? ini->Get("CONNECT", "CONNECTSTRING") : nullptr;
        if (configured == nullptr) {
            errplog(2000, "Attribute CONNECTSTRING in Section CONNECT (vantrel.ini) not found");
            return nullptr;
        }
        connectString = configured;
    }
    const int kind = GetProviderKind(connectString);
    std::unique_ptr<CConnectionBase> entry;
    if (kind == CConnectionBase::kProviderOracle)
        entry = std::make_unique<COracleConnection>();
    else
        entry = std::make_unique<CMSSqlConnection>();
    // Both SQL Server kinds share one class, so the kind must be stored on the entry to tell them
    // apart.
    entry->SetProviderKind(kind);
    return entry;
}

int CConnectionFactory::GetProviderKind(const std::string& connectString) {
    const char* text = connectString.c_str();
    if (strcasecmp(text, "msdaora") == 0 || strcasecmp(text, "oraoledb.oracle") == 0)
        return CConnectionBase::kProviderOracle;
    if (strcasecmp(text, "sqloledb") == 0)
        return CConnectionBase::kProviderSqlOleDb;
    if (strcasecmp(text, "sqlncli") == 0)
        return CConnectionBase::kProviderSqlNcli;

    QEL_TOKEN stream(text, static_cast<unsigned>(connectString.size()), 0);
    for (const char* token = stream.current(); stream.length() > 0; token = stream.next()) {
        // The length test keeps longer words that merely begin with "provider" from matching.
        if (stream.length() != 8 || strncasecmp(token, "provider", 8) != 0)
            continue;
        // In "Provider=SQLNCLI11;Server=x" this call moves to "=" and the next one to the value,
        // which gives kProviderSqlNcli.
        stream.next();
        const char* value = stream.next();
        if (StartsWithNoCase(value, "msdaora") || StartsWithNoCase(value, "oraoledb.oracle"))
            return CConnectionBase::kProviderOracle;
        if (StartsWithNoCase(value, "sqloledb"))
            return CConnectionBase::kProviderSqlOleDb;
        if (StartsWithNoCase(value, "sqlncli"))
            return CConnectionBase::kProviderSqlNcli;
        // The first provider keyword decides; an unknown value there ends the scan and falls to
        // SQLOLEDB.
        break;
    }
    return CConnectionBase::kProviderSqlOleDb;
}
