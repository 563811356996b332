#pragma once
// CMSSqlConnection, the connection entry of the MS SQL Server dialect (providers SQLOLEDB and
// SQLNCLI): the server's catalogue through sysobjects and OBJECTPROPERTY, the mapping of the
// server's native error numbers, and the schema owner "dbo". No state of its own; see
// CConnectionBase for ownership and threads.

#include "database/connection_base.h"

class CMSSqlConnection : public CConnectionBase {
public:
    int ObjectExists(CVANTRELUser* session, _Connection* connection, const std::string& name,
                     int kind) override;
    int MapNativeError(int nativeError) override;
    void GetSchemaOwner(std::string& owner) override;
};
