// The server's procedure that changes a login's password (sp_password). A login changes only its
// own password, and only with its old password.
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/server_logins.h"
#include "platform/dbserver/server_procedures.h"
#include "platform/dbserver/statement_cache.h"

#include <strings.h>

namespace platform::dbserver {

namespace {

// @old, @new, @loginame; NULL passwords are empty ones.
int SpPassword(ProcedureCall& call) {
    const std::vector<SqlValue>& values = call.values;
    ServerConnection& connection = call.connection;
    const std::string login = values[2].IsNull() ? connection.login() : values[2].AsText();
    if (strcasecmp(login.c_str(), connection.login().c_str()) != 0)
        throw ServerError(ErrorKind::Other,
                          "Cannot alter the login '" + login +
                              "', because it does not exist or you do not have permission.",
                          15151);
    if (!CheckLogin(connection.statements(), login, values[0].AsText()))
        throw ServerError(ErrorKind::Other,
                          "Old (current) password incorrect for user. The password was not "
                          "changed.",
                          15211);
    SetLoginPassword(connection.handle(), login, values[1].AsText());
    return 0;
}

const ProcedureRegistration kSpPassword("sp_password", SpPassword);

} // namespace

} // namespace platform::dbserver
