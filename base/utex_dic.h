#pragma once
// Text dictionaries: numbered message texts in ".tex" files, one file per four-letter group
// (GUI1401 is entry 401 of "gui1.tex"), read the first time a text of the group is asked for and
// found along a ";"-separated directory list. Dictionaries are shared process-wide by their exact
// list and live while any UtexRef lives; texts handed out stay valid as long. Locks: the global
// "_VTL_UtexRef" first (readers look up, expand and dump; the writer creates and deletes
// dictionaries), then a dictionary's own "_%d_VTL_UTEX" (readers for Find and dumps, the writer
// for FindOrLoad). Any thread; the hit counters are atomic.

#include "base/swmrg.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

struct UtexFile;

class UtexDic {
public:
    // A dictionary with an empty directory list.
    UtexDic();
    explicit UtexDic(const char* path_list);
    ~UtexDic();
    UtexDic(const UtexDic&) = delete;
    UtexDic& operator=(const UtexDic&) = delete;

    // The text of an id without its "#Tx": four group characters (A-Z in any case), then at most
    // three digits read as a decimal number (0 when there are none). Null when the group is not
    // loaded yet, has no such entry, or the id is blank.
    const char* Find(const char* id);
    // As Find, first loading the group's file when it is not loaded: the file is searched in the
    // current directory, along the directory list, along PATH, then by its bare name. A group
    // without a file is loaded with the single entry 1 "?Tx<group>001 file not found" and not
    // searched for again; an empty or unreadable file loads nothing.
    const char* FindOrLoad(const char* id);
    // A new heap text (the caller frees it with mem_free) in which every "#Tx" id that has a text
    // is replaced by it; unknown ids stay as written. Null for a null or empty text.
    char* Expand(const char* text);
    // Writes the loaded files, newest first (with their entries when the flag is set), to the
    // stream, or to a new "tex_log.tmp" in the current directory when it is null.
    void DumpFile(std::FILE* stream, int entries);
    const std::string& GetPathList() const { return m_pathList; }

private:
    UtexFile* FileOf(const char* id) const;
    UtexFile* LoadGroup(const char* id);

    std::unique_ptr<UtexFile> m_files; // newest first
    std::string m_pathList;
    CSWMRG m_lock;
};

// A session's reference to the shared dictionaries. Making one counts a reference; its end
// releases it, and the end of the last one deletes every shared dictionary, so that the next
// reference reads the files anew. An unbound reference uses the process-wide default dictionary
// (empty directory list); a bound one uses its own dictionary only.
class UtexRef {
public:
    UtexRef();
    ~UtexRef();
    UtexRef(const UtexRef&) = delete;
    UtexRef& operator=(const UtexRef&) = delete;

    // Binds the reference to the dictionary of exactly this directory list (null for an empty
    // one), made on its first use; opening again rebinds.
    void Open(const char* path_list);
    // The text of an id without "#Tx" (UtexDic::Find, then UtexDic::FindOrLoad), or null.
    const char* GetText(const char* id) const;
    // UtexDic::Expand with the reference's dictionary.
    char* Expand(const char* text) const;

private:
    std::atomic<UtexDic*> m_dic{nullptr};
};

// Writes the time, the reference count and every shared dictionary (its directory list and its
// loaded files) to the stream, or to a new "tex_log.tmp" when it is null; nothing when that
// file cannot be made. The default dictionary is not written.
void utex_dump(std::FILE* stream, int entries);
// Find then FindOrLoad, and Expand, with the process-wide default dictionary.
const char* utex_default_text(const char* id);
char* utex_default_expand(const char* text);
