#pragma once
// Gives the calling thread a locale of its own for the life of the object (the user's locale of
// the conversions that follow the locale); ok() is false when the locale is not installed.

#include <locale.h>

namespace testsupport {

class ThreadLocale {
public:
    explicit ThreadLocale(const char* name)
        : m_locale(newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0))) {
        m_previous = m_locale ? uselocale(m_locale) : static_cast<locale_t>(0);
    }
    ~ThreadLocale() {
        if (m_locale) {
            uselocale(m_previous);
            freelocale(m_locale);
        }
    }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;
    bool ok() const { return m_locale != static_cast<locale_t>(0); }

private:
    locale_t m_locale;
    locale_t m_previous;
};

} // namespace testsupport
