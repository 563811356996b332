// The report of a connection handle that could not connect: a message to the user and a line in
// the error log. The connection name may be a connect string, so its password is left out.
#include "database/vantrel_connection.h"

#include "base/error_log.h"
#include "database/connection_base.h"
#include "database/dictionary_format.h"
#include "interfaces/session.h"
#include "platform/ado/connect_string.h"

namespace {

constexpr const char* kConnectErrorText =
    "GUI1450 Verbindung mit Datenquelle %s konnte nicht hergestellt werden. Grund: %s";
// Message-box type: exclamation icon, OK button.
constexpr LONG kExclamationBox = 0x30;

// The name as it may be shown and logged: a connect string without its password. A text that
// cannot be read as a connect string is not shown at all, since its password cannot be found.
std::string NameWithoutPassword(const std::string& name) {
    try {
        const platform::ado::ConnectString parts(name);
        if (parts.Get(platform::ado::ConnectKey::Password) == nullptr)
            return name;
        return parts.Format(false);
    } catch (...) {
        return std::string();
    }
}

} // namespace

bool CVantrelConnection::ReportConnectError(bool show) {
    const std::string name = NameWithoutPassword(GetConnectionName());
    std::string text = m_session ? m_session->GetUtexText(kConnectErrorText) : kConnectErrorText;
    // A dictionary text that asks for other arguments falls back to the built-in one.
    if (m_entry)
        text = database::FormatTwoTexts(text, kConnectErrorText, name, m_entry->GetLastErrorText());
    if (show && m_session)
        m_session->UIMessageBox(text.c_str(), m_session->GetProductInfo(0).c_str(),
                                kExclamationBox);
    errplog(2160, "Can\xB4t create Connection-Handle for Connection %s", name.c_str());
    return true;
}
