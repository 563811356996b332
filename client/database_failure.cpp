#include "client/database_failure.h"

#include "base/ini_file.h"
#include "platform/ado/ado_types.h"
#include "platform/ado/connect_string.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/error_records.h"
#include "platform/dbserver/personality.h"
#include "platform/dbserver/server_connection.h"

#include <exception>

namespace {

constexpr HRESULT kLoginRefused = MakeHResult(0x50000003u);

// The database file of the connect string in vantrel.ini of the working folder (where the
// session finds its ini first), as the data layer locates it for the connect string's provider;
// empty when the ini names none or the name cannot be located.
std::string NamedDatabaseFile() {
    IniFile ini("vantrel.ini", 1);
    const char* configured = ini.Get("CONNECT", "CONNECTSTRING");
    if (configured == nullptr)
        return {};
    try {
        using platform::ado::ConnectKey;
        const platform::ado::ConnectString parts(platform::com::AnsiToUtf8(configured));
        const auto value = [&parts](ConnectKey key, const char* otherwise) {
            const std::string* text = parts.Get(key);
            return text ? *text : std::string(otherwise);
        };
        platform::dbserver::ConnectRequest request;
        // A connection without a provider is opened by the default one.
        request.provider = value(ConnectKey::Provider, "SQLOLEDB");
        request.data_source = value(ConnectKey::DataSource, "");
        request.catalog = value(ConnectKey::InitialCatalog, "");
        const std::string file =
            platform::dbserver::PersonalityOf(request.provider).Locate(request).file;
        return platform::com::Utf8ToAnsi(file);
    } catch (const std::exception&) {
        return {};
    }
}

// The text of the data layer's error left on the thread, unless the server refused the
// credentials (then the login was refused as such); taken from the thread.
std::optional<std::string> LeftDatabaseError() {
    CComPtr<IErrorInfo> info;
    CComPtr<IErrorRecords> records;
    ERRORINFO basic{};
    if (GetErrorInfo(0, &info) != S_OK || !info || FAILED(info.QueryInterface(&records)) ||
        FAILED(records->GetBasicErrorInfo(0, &basic)) || basic.hrError == DB_SEC_E_AUTH_FAILED)
        return std::nullopt;
    CComBSTR description;
    info->GetDescription(&description);
    return description.ToAnsi();
}

} // namespace

void ForgetErrorBeforeLogin() {
    SetErrorInfo(0, nullptr);
}

std::optional<std::string> LoginDatabaseFailure(HRESULT login) {
    if (login != kLoginRefused)
        return std::nullopt;
    const std::optional<std::string> error = LeftDatabaseError();
    if (!error)
        return std::nullopt;
    std::string file = NamedDatabaseFile();
    if (file.empty())
        file = "the database of vantrel.ini [CONNECT] CONNECTSTRING";
    return file + " cannot be used: " + *error;
}
