#include "base/ini_iterator.h"

IniIterator::IniIterator(IniFile* file) : m_file(file) {
    m_pending = SelectSections() != nullptr;
}

IniIterator::IniIterator(IniFile* file, const char* section) : m_file(file) {
    m_pending = SelectSection(section) != nullptr;
}

bool IniIterator::Walking() const {
    return m_file != nullptr && ini_check(m_file->m_ini) == 1;
}

const char* IniIterator::Next() {
    if (!Walking())
        return nullptr;
    if (m_pending) {
        m_pending = false;
        return Text();
    }
    return m_sections ? ini_nextsection(&m_cursor) : ini_nextentry(&m_cursor);
}

const char* IniIterator::Text() {
    if (!Walking())
        return nullptr;
    return m_sections ? ini_cursection(&m_cursor) : ini_curentry(&m_cursor);
}

const char* IniIterator::Value() {
    if (!Walking())
        return nullptr;
    return m_sections ? ini_cursection(&m_cursor) : ini_curvalue(&m_cursor);
}

const char* IniIterator::Key() {
    if (!Walking() || m_sections)
        return Value();
    const char* text = ini_curentry(&m_cursor);
    if (text == nullptr)
        return nullptr;
    m_key.assign(text, static_cast<size_t>(ini_curvalue(&m_cursor) - 1 - text));
    return m_key.c_str();
}

const char* IniIterator::SelectSection(const char* section) {
    m_sections = false;
    m_pending = false;
    return Walking() ? ini_firstentry(m_file->m_ini, &m_cursor, section) : nullptr;
}

const char* IniIterator::SelectSections() {
    m_sections = true;
    m_pending = false;
    return Walking() ? ini_firstsection(m_file->m_ini, &m_cursor) : nullptr;
}

void IniIterator::Reset() {
    m_cursor = IniCursor{};
    m_file = nullptr;
    m_sections = true;
    m_pending = false;
    m_key.clear();
    m_key.shrink_to_fit();
}
