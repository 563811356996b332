/*
 * Turns a configured number into a yes or no that holds for the rest of the process. Each public
 * question has its own ProcessSwitch, whose first call runs ReadSelectionSwitch and keeps the
 * result. The session asking first therefore settles the answer for later sessions, whatever their
 * own ini files hold.
 */
#include "dataobjects/selection_switches.h"

#include "base/ini_file.h"
#include "interfaces/session.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace dataobjects {
namespace {

// The text as a whole number (blanks around it allowed), or none.
std::optional<long> WholeNumber(const char* text) {
    if (text == nullptr)
        return std::nullopt;
    char* end = nullptr;
    // strtol leaves errno alone on success, so an old value would look like an overflow here. "12
    // " gives 12; "12x" and "" give none.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || errno != 0)
        return std::nullopt;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return std::nullopt;
    return value;
}

// A switch read at its first use in the process.
class ProcessSwitch {
public:
    ProcessSwitch(const char* name, long def) : m_name(name), m_default(def) {}
    long Get(ISession* session) {
        // Threads arriving during the first read wait for its value. Should the read throw, the
        // next call tries again.
        std::call_once(m_once, [&] {
            m_value = ReadSelectionSwitch(session != nullptr ? session->GetIniFile() : nullptr,
                                          m_name, m_default);
        });
        return m_value;
    }

private:
    const char* m_name;
    long m_default;
    std::once_flag m_once;
    long m_value = 0;
};

ProcessSwitch g_checkReadRights("CheckReadRights", 1);
ProcessSwitch g_checkOwnerWithCase("CheckOwnerWithCase", 0);

} // namespace

long ReadSelectionSwitch(IniFile* ini, const char* name, long def) {
    if (ini != nullptr) {
        if (const std::optional<long> value = WholeNumber(ini->Get("PATH", name)))
            return *value;
    }
    if (const std::optional<long> value = WholeNumber(std::getenv(name)))
        return *value;
    return def;
}

bool IsReadRightsCheckOn(ISession* session) {
    return g_checkReadRights.Get(session) != 0;
}

bool IsOwnerCompareWithCase(ISession* session) {
    return g_checkOwnerWithCase.Get(session) != 0;
}

} // namespace dataobjects
