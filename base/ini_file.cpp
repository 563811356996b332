#include "base/ini_file.h"

IniFile::IniFile(const char* path) : IniFile(path, 0) {}

IniFile::IniFile(const char* path, NotRead) : m_ini(ini_new(path)) {
    const char* section = ini_firstsection(m_ini, &m_sectionCursor);
    ini_firstentry(m_ini, &m_entryCursor, section);
}

IniFile::IniFile(const char* path, int readonly) : m_ini(ini_open(path, readonly)) {
    // The walks keep the error code of the load (2010 for a file that could not be read).
    const char* section = ini_firstsection(m_ini, &m_sectionCursor);
    ini_firstentry(m_ini, &m_entryCursor, section);
}

IniFile::~IniFile() {
    Close();
}

int IniFile::Close() {
    if (m_ini == nullptr)
        return 0;
    const int result = ini_close(m_ini, 1);
    m_ini = nullptr;
    return result;
}

const char* IniFile::Get(const char* section, const char* key) {
    return ini_get(m_ini, section, key);
}

int IniFile::Set(const char* section, const char* key, const char* value) {
    return ini_put(m_ini, section, key, value, -1);
}

int IniFile::Remove(const char* section, const char* key) {
    return ini_delete(m_ini, section, key);
}

int IniFile::Save() {
    return ini_write(m_ini);
}

const char* IniFile::FirstEntry(const char* section) {
    return ini_firstentry(m_ini, &m_entryCursor, section);
}

const char* IniFile::NextEntry() {
    return ini_nextentry(&m_entryCursor);
}

const char* IniFile::CurrentEntry() {
    return ini_curentry(&m_entryCursor);
}

const char* IniFile::CurrentValue() {
    return ini_curvalue(&m_entryCursor);
}

int IniFile::Merge(IniFile& other) {
    return ini_mergekeep(m_ini, other.m_ini);
}

int IniFile::MergeOverwrite(IniFile& other) {
    return ini_mergereplace(m_ini, other.m_ini);
}

int IniFile::SetReadonly(bool readonly) {
    return ini_setreadonly(m_ini, readonly ? 1 : 0);
}

bool IniFile::IsValid() {
    return ini_check(m_ini) == 1;
}

const char* IniFile::Path() {
    return ini_path(m_ini);
}

int IniFile::LastError() {
    return ini_lasterror();
}
