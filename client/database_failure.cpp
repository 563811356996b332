#include "client/database_failure.h"

#include "base/ini_file.h"
#include "client/ini_database_file.h"
#include "platform/ado/ado_types.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/error_records.h"
#include "platform/crypto/key_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace {

constexpr HRESULT kLoginRefused = MakeHResult(0x50000003u);

// The data layer's error left on the thread: its text and whether the server refused the
// credentials; taken from the thread.
struct LeftError {
    std::string text;
    bool credentialsRefused = false;
};

std::optional<LeftError> LeftDatabaseError() {
    CComPtr<IErrorInfo> info;
    CComPtr<IErrorRecords> records;
    ERRORINFO basic{};
    if (GetErrorInfo(0, &info) != S_OK || !info || FAILED(info.QueryInterface(&records)) ||
        FAILED(records->GetBasicErrorInfo(0, &basic)))
        return std::nullopt;
    CComBSTR description;
    info->GetDescription(&description);
    return LeftError{description.ToAnsi(), basic.hrError == DB_SEC_E_AUTH_FAILED};
}

// Why the server refused the installation's own database login, the user of vantrel.ini
// [_VTLUSR_] DBUSER, whose password there the key file deciphers; nothing when the ini names no
// such user (the server then checked the credentials of the person logging in).
std::optional<std::string> RefusedDatabaseLogin(const std::string& error) {
    IniFile ini("vantrel.ini", 1);
    const char* user = ini.Get("_VTLUSR_", "DBUSER");
    if (user == nullptr || *user == '\0')
        return std::nullopt;
    std::error_code ignored;
    const std::string keyFile = platform::com::Utf8ToAnsi(
        std::filesystem::absolute(platform::crypto::key_file_path(), ignored).string());
    platform::crypto::InstallationKeys keys;
    if (!platform::crypto::read_key_file(keyFile, keys)) {
        const int error = errno;
        std::error_code noSize;
        const std::uintmax_t size = std::filesystem::file_size(keyFile, noSize);
        const std::string why =
            error != EINVAL ? " cannot be read (" + std::string(std::strerror(error)) + ")"
            : noSize        ? std::string(" is no key file (no plain file)")
                            : " is no key file (" + std::to_string(size) + " bytes, not " +
                           std::to_string(platform::crypto::kKeyFileSize) + ")";
        return "the key file " + keyFile + why + ", so the password of the database user " + user +
               " in vantrel.ini cannot be read";
    }
    return "the database refused the login of its user " + std::string(user) +
           " (vantrel.ini [_VTLUSR_], its password read with the key file " + keyFile +
           "): " + error;
}

// The native numbers of a lock wait that ran out: MS SQL's lock request time-out and Oracle's
// ORA-00054 (resource busy).
constexpr DWORD kMSSqlLockTimeout = 1222;
constexpr DWORD kOracleResourceBusy = 54;

} // namespace

std::optional<std::string> LoginDatabaseLocked() {
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return std::nullopt;
    CComPtr<IErrorRecords> records;
    ERRORINFO basic{};
    if (SUCCEEDED(info.QueryInterface(&records)) &&
        SUCCEEDED(records->GetBasicErrorInfo(0, &basic)) &&
        (basic.dwMinor == kMSSqlLockTimeout || basic.dwMinor == kOracleResourceBusy)) {
        CComBSTR description;
        info->GetDescription(&description);
        return "the database is locked by another program: " + description.ToAnsi();
    }
    SetErrorInfo(0, info);
    return std::nullopt;
}

std::optional<std::string> LoginLeftError() {
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return std::nullopt;
    CComBSTR description;
    info->GetDescription(&description);
    if (description.Length() == 0)
        return std::nullopt;
    return description.ToAnsi();
}

void ForgetErrorBeforeLogin() {
    SetErrorInfo(0, nullptr);
}

std::optional<std::string> LoginDatabaseFailure(HRESULT login) {
    if (login != kLoginRefused)
        return std::nullopt;
    const std::optional<LeftError> error = LeftDatabaseError();
    if (!error)
        return std::nullopt;
    std::optional<std::string> reason = error->text;
    if (error->credentialsRefused)
        reason = RefusedDatabaseLogin(error->text);
    if (!reason)
        return std::nullopt;
    std::string file = IniDatabaseFile();
    if (file.empty())
        file = "the database of vantrel.ini [CONNECT] CONNECTSTRING";
    return file + " cannot be used: " + *reason;
}
