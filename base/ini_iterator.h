#pragma once
// IniIterator: walks the section names of an IniFile, or the entry texts "key=value" of one
// section, in file order. The IniFile must outlive the iterator and not change during the walk.
// Returned texts belong to the ini, except Key, which lives in the iterator until the next call.

#include "base/ini_file.h"

#include <string>

class IniIterator {
public:
    // Walks the sections; with an invalid file the iterator is empty.
    explicit IniIterator(IniFile* file);
    // Walks the entries of section.
    IniIterator(IniFile* file, const char* section);

    // The first call gives the first item, every further call the next one; null at the end.
    const char* Next();
    // The current item; the current entry's value; the current entry's key (in section mode the
    // section name for both).
    const char* Text();
    const char* Value();
    const char* Key();
    // Switch to the entries of section (or to the sections) and give the first item; the next
    // Next gives the second.
    const char* SelectSection(const char* section);
    const char* SelectSections();
    // Forgets the file and the walk; Next then gives null.
    void Reset();

private:
    bool Walking() const;

    IniCursor m_cursor{};
    IniFile* m_file = nullptr;
    bool m_sections = true;
    bool m_pending = false; // the current item has not been handed out yet
    std::string m_key;
};
