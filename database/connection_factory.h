#pragma once
// CConnectionFactory: makes the connection entry of the right dialect for a connection name or
// connect string. One stateless object per process, made on first use (safe from any thread);
// the entries it makes belong to the caller.

#include "database/connection_base.h"

#include <memory>
#include <string>

struct ISession;

namespace database {

// The name of the default connection, described by section CONNECT of the ini file; it also
// stands for every object name that is not fully qualified.
inline constexpr char kDefaultConnectionName[] = "QELDefaultConnection";

} // namespace database

class CConnectionFactory {
public:
    static CConnectionFactory& GetInstance();

    // A new entry with its provider kind set, for the default connection name (any letter case:
    // the connect string is CONNECTSTRING of section CONNECT of the session's ini file) or for a
    // connect string: the Oracle dialect for an Oracle provider, else the MS SQL dialect. Null,
    // with an error-log line, when the default connection has no connect string.
    std::unique_ptr<CConnectionBase> CreateConnection(ISession* session,
                                                      const std::string& name) const;
    // 1 Oracle (MSDAORA, OraOLEDB.Oracle), 2 SQLOLEDB, 3 SQLNCLI, for a provider name or a
    // connect string; a connect string without a known provider counts as SQLOLEDB.
    static int GetProviderKind(const std::string& connectString);

private:
    CConnectionFactory() = default;
};
