#include "client/ini_database_file.h"

#include "base/ini_file.h"
#include "platform/ado/connect_string.h"
#include "platform/com/code_page.h"
#include "platform/dbserver/personality.h"
#include "platform/dbserver/server_connection.h"
#include "platform/os/disk_path.h"

#include <exception>
#include <filesystem>

std::string IniDatabaseFile() {
    IniFile ini("vantrel.ini", 1);
    const char* configured = ini.Get("CONNECT", "CONNECTSTRING");
    if (configured == nullptr)
        return {};
    try {
        using platform::ado::ConnectKey;
        // The ini is written in code page 1252; the data layer reads a connect string in UTF-8
        // and names the file as it opens it on disk.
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
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(file, error);
        return platform::os::SystemName(error ? file : absolute.lexically_normal().string());
    } catch (const std::exception&) {
        return {};
    }
}
