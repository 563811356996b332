#include "tools/server_connection.h"

#include "platform/com/com_bstr.h"

#include <string_view>

namespace tools {

_ConnectionPtr OpenServerConnection(const DatabaseSetupResult& made) {
    _ConnectionPtr connection;
    connection.CreateInstance("ADODB.Connection");
    connection->Open(CComBSTR(std::string_view(made.connect_string)),
                     CComBSTR(std::string_view(made.login)),
                     CComBSTR(std::string_view(made.password)), adOptionUnspecified);
    return connection;
}

} // namespace tools
