// The settings of the login's default connection in the session's ini file: the database user
// with its enciphered password, and the connect string.
#include "database/connection_base.h"

#include "base/ini_file.h"
#include "base/text_scan.h"
#include "database/ini_connect_string.h"
#include "interfaces/session.h"

#include <cstring>
#include <optional>
#include <string.h>
#include <string>

namespace {

constexpr const char* kUserSection = "_VTLUSR_";
// Room of a deciphered password: 79 characters and the terminating zero.
constexpr int kPasswordRoom = 80;

} // namespace

int CConnectionBase::ReadDBUserFromIni(ISession* session) {
    IniFile* ini = session ? session->GetIniFile() : nullptr;
    if (ini == nullptr)
        return 0;
    const char* user = ini->Get(kUserSection, "DBUSER");
    if (empty(user))
        return 0;
    m_dbUser = user;
    const char* configured = ini->Get(kUserSection, "DBPASSWORD");
    if (!empty(configured)) {
        // A plain password comes back from the decipher step as it is.
        const char* cipher = skipspace(configured);
        char buffer[kPasswordRoom] = {};
        DecipherPwd(cipher, static_cast<int>(std::strlen(cipher)), buffer, kPasswordRoom);
        m_dbPassword = buffer;
        explicit_bzero(buffer, sizeof buffer);
    }
    return 1;
}

int CConnectionBase::ReadConnectString(ISession* session) {
    IniFile* ini = session ? session->GetIniFile() : nullptr;
    const std::optional<std::string> configured =
        ini ? database::IniConnectString(*ini, "CONNECT") : std::nullopt;
    if (!configured) {
        m_connectString.Empty();
        return 0;
    }
    m_connectString = CComBSTR(std::string_view(*configured));
    m_name = *configured;
    return 1;
}
