// The bulk-import command of one data file of an export package.
#include "database/import_command.h"

#include "base/secret_mask.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "script/vtl_db_wd.h"

#include <strings.h>

namespace {

// The connect string with the signs that substitution expands written as their escapes.
std::string Escaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '$' || c == '#' || c == '@')
            escaped += std::string("#(") + c + ")";
        else
            escaped += c;
    }
    return escaped;
}

// The value of the connect string's "Password=" item (name in any case), up to the next ";".
std::string ConnectPassword(const std::string& connect) {
    constexpr const char* kItem = "password=";
    constexpr std::size_t kLength = 9;
    for (std::size_t at = 0; at + kLength <= connect.size(); ++at) {
        if ((at == 0 || connect[at - 1] == ';' || connect[at - 1] == ' ') &&
            strncasecmp(connect.c_str() + at, kItem, kLength) == 0) {
            const std::size_t end = connect.find(';', at + kLength);
            return connect.substr(at + kLength,
                                  end == std::string::npos ? end : end - at - kLength);
        }
    }
    return "";
}

} // namespace

std::string CImportCommand::CommandText() const {
    return m_script + " IMPORTXML '" + Escaped(m_connectString) + "' \"" + m_schemaFile + "\" \"" +
           m_dataFile + "\"";
}

int CImportCommand::Execute(ISession* session) const {
    if (session == nullptr)
        return -1;
    VTL_DB_WD context;
    context.setCU(session);
    CComPtr<IVantrelFolder> folder;
    if (SUCCEEDED(session->GetFolder(CComBSTR(u"Folder_Root"), &folder)) && folder != nullptr)
        context.setIFolder(folder);
    // The command carries the database password: the call's trace and the lines of the called
    // library show it masked.
    const std::string password = ConnectPassword(m_connectString);
    const ScopedSecret plain(password);
    const ScopedSecret escaped(Escaped(password));
    return session->DispatchFunction(&context, "QYF_CALL", CommandText().c_str(), "");
}
