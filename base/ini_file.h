#pragma once
// IniFile: an ini file in memory (the ini library's handle with a section and an entry cursor).
// Destroying it closes it, writing it back when it was changed and is not read-only. Errors are
// left for LastError; only a refused Set is logged (see ini_put). One thread at a time; returned
// texts belong to the ini.

#include "base/ini_handle.h"

class IniIterator;

class IniFile {
public:
    explicit IniFile(const char* path);
    // An ini without sections for the file at the path, the file not read (ini_new): saved, it
    // replaces the file whole.
    struct NotRead {};
    IniFile(const char* path, NotRead);
    // Loads the file (an empty ini when it cannot be read) and sets the cursors on the first
    // section and its first entry.
    IniFile(const char* path, int readonly);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Writes the ini when it was changed and is not read-only, then frees it; returns the code.
    int Close();

    const char* Get(const char* section, const char* key);
    int Set(const char* section, const char* key, const char* value);
    int Remove(const char* section, const char* key);
    int Save();

    // The entries of a section on the object's own entry cursor: texts "key=value", or null.
    const char* FirstEntry(const char* section);
    const char* NextEntry();
    const char* CurrentEntry();
    const char* CurrentValue();

    // Merges other into this ini, keeping (Merge) or replacing (MergeOverwrite) existing keys.
    int Merge(IniFile& other);
    int MergeOverwrite(IniFile& other);
    // Marks the ini read-only or writable (a read-only ini is never written back).
    int SetReadonly(bool readonly);

    bool IsValid();
    // The file's path as the ini was opened with it ("" when it is not valid).
    const char* Path();
    int LastError();

private:
    friend class IniIterator;

    IniHandle* m_ini;
    IniCursor m_sectionCursor;
    IniCursor m_entryCursor;
};
