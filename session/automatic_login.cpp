/*
 * Decides in two parts whether a login may go without a password: one function recognises the
 * marker, the other checks the ini and then the process's account. Each failed check answers false
 * at once.
 */
#include "session/automatic_login.h"

#include "base/ansi_case.h"
#include "base/ini_file.h"
#include "base/text_scan.h"
#include "script/account_name.h"
#include "session/autologin_marker.h"
#include "session/login_settings.h"

#include <algorithm>
#include <iterator>

namespace session {

namespace {

std::string Upper(std::string text) {
    base::ansi_upper(text);
    return text;
}

} // namespace

bool IsAutoLoginMarker(const char16_t* password, unsigned length) {
    // The array's 13 elements include the NUL, which the caller's length must not count, leaving
    // 12.
    constexpr unsigned kLength = std::size(kAutoLoginMarker) - 1;
    return password != nullptr && length == kLength &&
           std::equal(password, password + kLength, kAutoLoginMarker);
}

bool IsAutomaticLoginEnabled(IniFile* ini, const QELENV& environment,
                             const std::string& loginName) {
    if (ini == nullptr)
        return false;
    const char* enabled = ini->Get("AutoLogin", "AutoLogin");
    const std::string expanded = environment.expand(enabled ? enabled : "");
    // Text that is no whole number counts as 0 and leaves automatic login off.
    if (WholeNumber(expanded).value_or(0) == 0)
        return false;
    std::string user;
    std::string domain;
    if (getaccountname(user, domain) != 0 || Upper(user) != Upper(loginName))
        return false;
    const char* wantedDomain = ini->Get("AutoLogin", "DomainName");
    return empty(wantedDomain) || Upper(domain) == Upper(wantedDomain);
}

} // namespace session
