#include "script/locale_date_settings.h"

#include <mutex>

namespace script {
namespace {

std::mutex g_settingsLock;
LocaleDateSettings g_settings; // guarded by g_settingsLock

} // namespace

LocaleDateSettings locale_date_settings() {
    std::lock_guard<std::mutex> guard(g_settingsLock);
    return g_settings;
}

void set_locale_date_settings(const LocaleDateSettings& settings) {
    std::lock_guard<std::mutex> guard(g_settingsLock);
    g_settings = settings;
}

} // namespace script
