#include "base/text_list.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/exit_handlers.h"
#include "base/file_ops.h"
#include "base/heap_text.h"
#include "base/text_compare.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace {

struct TextList {
    std::string name; // upper case
    std::uint32_t hash;
    int id;
    std::vector<const char*> items; // lines of the file's text
};

struct HeapFree {
    void operator()(char* text) const { mem_free(text); }
};

} // namespace

struct TextListFile {
    std::string key; // the path with "\" separators, upper case
    std::uint32_t hash;
    std::unique_ptr<char, HeapFree> text; // the whole file, its line ends overwritten with NULs
    int firstId;
    int endId; // one past the last list's id
    std::vector<TextList> lists;
};

namespace {

std::mutex g_mutex;                                 // guards the two below
std::vector<std::unique_ptr<TextListFile>> g_files; // in the order they were loaded
int g_lastId = 0;                                   // the id handed out last

std::uint32_t Hash(const std::string& text) {
    std::uint32_t hash = 0;
    for (const char c : text)
        hash = (hash + static_cast<unsigned char>(c)) * 2;
    return hash;
}

bool SameText(const std::string& stored, std::uint32_t storedHash, const std::string& wanted,
              std::uint32_t wantedHash) {
    return storedHash == wantedHash && stored.size() == wanted.size() &&
           pathnicmp(stored.c_str(), wanted.c_str(), static_cast<int>(wanted.size())) == 0;
}

std::string Upper(const char* text) {
    std::string upper = text ? text : "";
    base::ansi_upper(upper);
    return upper;
}

std::string KeyOf(const char* path) {
    std::string key = Upper(path);
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

TextListFile* FindFile(const char* path) {
    const std::string key = KeyOf(path);
    const std::uint32_t hash = Hash(key);
    for (const auto& file : g_files) {
        if (SameText(file->key, file->hash, key, hash))
            return file.get();
    }
    return nullptr;
}

int FindName(const char* path, const char* name) {
    const TextListFile* file = FindFile(path);
    if (!file)
        return 0;
    const std::string upper = Upper(name);
    const std::uint32_t hash = Hash(upper);
    for (const TextList& list : file->lists) {
        if (SameText(list.name, list.hash, upper, hash))
            return list.id;
    }
    return 0;
}

const TextList* ListById(int id) {
    if (id <= 0)
        return nullptr;
    for (const auto& file : g_files) {
        if (file->firstId <= id && id < file->endId) {
            for (const TextList& list : file->lists) {
                if (list.id == id)
                    return &list;
            }
        }
    }
    return nullptr;
}

// Cuts the text into lines in place: LF, CR LF, CR and form feed end a line.
std::vector<char*> SplitLines(char* text) {
    std::vector<char*> lines;
    char* start = text;
    char* p = text;
    for (; *p; ++p) {
        if (*p != '\n' && *p != '\r' && *p != '\f')
            continue;
        if (p[0] == '\r' && p[1] == '\n')
            *p++ = '\0';
        *p = '\0';
        lines.push_back(start);
        start = p + 1;
    }
    if (start != p)
        lines.push_back(start);
    return lines;
}

void Parse(TextListFile& file) {
    enum class State { kOutside, kCount, kItems } state = State::kOutside;
    TextList list{};
    long left = 0;
    for (char* line : SplitLines(file.text.get())) {
        switch (state) {
        case State::kOutside:
            if (line[0] == '[') {
                if (char* close = std::strchr(line, ']')) {
                    list = TextList{};
                    list.name = Upper(std::string(line + 1, close).c_str());
                    list.hash = Hash(list.name);
                    list.id = ++g_lastId;
                    state = State::kCount;
                }
            }
            break;
        case State::kCount:
            // A count that is no number, 0 or negative gives an empty list.
            left = std::strtol(line, nullptr, 10);
            if (left <= 0) {
                file.lists.push_back(std::move(list));
                state = State::kOutside;
            } else {
                state = State::kItems;
            }
            break;
        case State::kItems:
            list.items.push_back(line);
            if (--left == 0) {
                file.lists.push_back(std::move(list));
                state = State::kOutside;
            }
            break;
        }
    }
    file.endId = g_lastId + 1;
}

int Load(const char* path) {
    errno = 0;
    char* text = f_readall(path);
    if (!text) {
        errplog_errno(2730, path ? path : "");
        return -1;
    }
    if (g_files.empty())
        atexit_register(textlist_freeall);
    auto file = std::make_unique<TextListFile>();
    file->key = KeyOf(path);
    file->hash = Hash(file->key);
    file->text.reset(text);
    file->firstId = g_lastId + 1;
    Parse(*file);
    g_files.push_back(std::move(file));
    return 0;
}

} // namespace

int textlist_find(const char* path, const char* name) {
    std::lock_guard lock(g_mutex);
    if (const int id = FindName(path, name))
        return id;
    if (FindFile(path) || Load(path) != 0)
        return 0;
    return FindName(path, name);
}

int textlist_count(int id) {
    std::lock_guard lock(g_mutex);
    const TextList* list = ListById(id);
    return list ? static_cast<int>(list->items.size()) : 0;
}

const char* textlist_item(int id, int index) {
    std::lock_guard lock(g_mutex);
    const TextList* list = ListById(id);
    if (!list || index < 0 || static_cast<std::size_t>(index) >= list->items.size())
        return nullptr;
    return list->items[static_cast<std::size_t>(index)];
}

int textlist_load(const char* path) {
    std::lock_guard lock(g_mutex);
    return Load(path);
}

const TextListFile* textlist_findfile(const char* path) {
    std::lock_guard lock(g_mutex);
    return FindFile(path);
}

int textlist_findname(const char* path, const char* name) {
    std::lock_guard lock(g_mutex);
    return FindName(path, name);
}

const std::vector<const char*>* textlist_byid(int id) {
    std::lock_guard lock(g_mutex);
    const TextList* list = ListById(id);
    return list ? &list->items : nullptr;
}

void textlist_freeall() {
    std::lock_guard lock(g_mutex);
    g_files.clear();
}
