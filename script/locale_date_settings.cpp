#include "script/locale_date_settings.h"

#include "platform/os/user_locale.h"

#include <mutex>

namespace script {
namespace {

std::mutex g_settingsLock;
LocaleDateSettings g_settings; // guarded by g_settingsLock

} // namespace

LocaleDateSettings locale_date_settings() {
    // A thread with a user locale reads that locale's settings, so that the expansion and the
    // record fields agree; the neutral C locale reads the injected settings.
    const platform::os::UserLocale user = platform::os::CurrentUserLocale();
    if (!user.neutral)
        return {user.dateOrder, user.dateSeparator, user.timeSeparator, user.fourDigitYear};
    std::lock_guard<std::mutex> guard(g_settingsLock);
    return g_settings;
}

void set_locale_date_settings(const LocaleDateSettings& settings) {
    std::lock_guard<std::mutex> guard(g_settingsLock);
    g_settings = settings;
}

} // namespace script
