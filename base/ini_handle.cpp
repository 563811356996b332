#include "base/ini_handle.h"

#include "base/error_log.h"
#include "base/path_text.h"
#include "base/text_compare.h"
#include "base/text_scan.h"
#include "platform/os/disk_files.h"
#include "platform/os/disk_path.h"
#include "platform/os/file_lock.h"
#include "platform/os/file_writer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// An index of the records of one record buffer by name, beside the buffer, which keeps the
// records in their order: each name, folded as names compare (ASCII case ignored, "\" as "/"),
// with the offset of its record, and the offset of the last record. Every change of the buffer
// keeps it up to date (a removal, which moves the later records, builds it again), so that a
// lookup only reads it. Not built when memory ran out: lookups then walk the records.
struct RecordIndex {
    std::unordered_map<std::string, std::uint32_t> offsets;
    std::uint32_t last = 0; // 0: no record
    bool built = false;
};

// Which version of a file an ini was read from: none when there was no file.
struct ReadFileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static ReadFileIdentity Of(const struct stat& status) {
        return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim};
    }
    bool operator==(const ReadFileIdentity& other) const {
        return exists == other.exists &&
               (!exists || (device == other.device && inode == other.inode && size == other.size &&
                            modified.tv_sec == other.modified.tv_sec &&
                            modified.tv_nsec == other.modified.tv_nsec));
    }
};

} // namespace

// The handle: the tag ".ini", the sections, the file's name and the indexes of the sections and
// of each section's entries, so that a lookup costs no walk over the records and loading grows
// with the file's size.
struct IniHandle {
    char tag[4];
    BagBuffer* sections; // section records in the order they were first seen or made
    unsigned flags;      // kReadOnly, kModified
    std::string path;    // at most kMaxPath characters
    RecordIndex sectionIndex;
    // By the offset of the section record, which keeps its place: sections are never removed.
    std::unordered_map<std::uint32_t, RecordIndex> entryIndexes;
    // The file the sections were read from (ini_open) or last written to: a write replaces it
    // only while its name still stands for that file, so that a change another process wrote
    // meanwhile is never undone by one made from the older text. None for ini_new.
    std::optional<ReadFileIdentity> read;
};

namespace {

constexpr char kTag[4] = {'.', 'i', 'n', 'i'};
constexpr unsigned kReadOnly = 1;
constexpr unsigned kModified = 2;
// As long as the system takes a path.
constexpr size_t kMaxPath = PATH_MAX - 1;
constexpr size_t kMaxSectionName = 259;
// The error code (and log code) of a text that would not read back as written.
constexpr int kUnwritable = 2006;

// The calling thread's last error code: sessions on other threads do not see each other's.
thread_local int t_error = 0;

int set_error(int code) {
    t_error = code;
    return code;
}

// The head of a section record, followed by the name and its NUL. The entries buffer is null
// while the section has none.
struct SectionHead {
    BagBuffer* entries;
    std::uint32_t hash;
    std::int32_t length;
};

// The head of an entry record, followed by the text key "=" value and its NUL.
struct EntryHead {
    std::int32_t key_length;
    std::uint32_t hash;
};

// Records lie on 4-byte boundaries only, so heads are copied in and out.
SectionHead section_head(const void* record) {
    SectionHead head;
    std::memcpy(&head, record, sizeof head);
    return head;
}

void set_section_entries(void* record, BagBuffer* entries) {
    std::memcpy(static_cast<char*>(record) + offsetof(SectionHead, entries), &entries,
                sizeof entries);
}

const char* section_name(const void* record) {
    return record ? static_cast<const char*>(record) + sizeof(SectionHead) : nullptr;
}

EntryHead entry_head(const void* record) {
    EntryHead head;
    std::memcpy(&head, record, sizeof head);
    return head;
}

const char* entry_text(const void* record) {
    return record ? static_cast<const char*>(record) + sizeof(EntryHead) : nullptr;
}

const char* entry_value(const void* record) {
    return entry_text(record) + entry_head(record).key_length + 1;
}

size_t entry_size(const void* record) {
    return sizeof(EntryHead) + std::strlen(entry_text(record));
}

// A name or key as it is compared: its length and a hash that ignores ASCII case and counts "\"
// as "/" (each character read as a signed byte).
struct Name {
    const char* text;
    std::int32_t length;
    std::uint32_t hash;
};

// A character as names compare it: ASCII letters in lower case, "\\" as "/".
char folded(char c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    return c == '\\' ? '/' : c;
}

Name make_name(const char* text, size_t length) {
    std::uint32_t hash = 0;
    for (size_t i = 0; i < length; ++i)
        hash = 2 * hash + static_cast<std::uint32_t>(static_cast<signed char>(folded(text[i])));
    return {text, static_cast<std::int32_t>(length), hash};
}

Name make_name(const char* text) {
    return make_name(text, std::strlen(text));
}

bool is_blank_like(char c) {
    return c >= 1 && c <= 32;
}

// The key trimmed of blank-like characters at both ends, as it is stored.
Name trimmed_key(const char* key) {
    while (is_blank_like(*key))
        ++key;
    size_t length = std::strlen(key);
    while (length > 0 && is_blank_like(key[length - 1]))
        --length;
    return make_name(key, length);
}

bool same_name(const Name& name, const Name& other) {
    return name.length == other.length && name.hash == other.hash &&
           pathnicmp(name.text, other.text, name.length) == 0;
}

bool blank(const char* text) {
    return empty(text) != 0;
}

bool is_ini(const IniHandle* ini) {
    return ini && std::memcmp(ini->tag, kTag, 4) == 0;
}

// Sets 2001 or 2002 for a null or foreign handle; leaves the error code alone otherwise.
bool valid(const IniHandle* ini) {
    if (is_ini(ini))
        return true;
    set_error(ini ? 2002 : 2001);
    return false;
}

// The name of a section record and the key of an entry record, as they are compared.
Name section_key(const void* record) {
    const SectionHead head = section_head(record);
    return {section_name(record), head.length, head.hash};
}

Name entry_key(const void* record) {
    const EntryHead head = entry_head(record);
    return {entry_text(record), head.key_length, head.hash};
}

using KeyOf = Name (*)(const void* record);

// The name as the index holds it: equal for exactly the names that compare equal.
std::string folded(const Name& name) {
    std::string text(name.text, static_cast<size_t>(name.length));
    for (char& c : text)
        c = folded(c);
    return text;
}

// Makes the index that of a buffer without records (built), or, when memory ran out, none.
void reset(RecordIndex& index, bool built) {
    index.offsets.clear();
    index.last = 0;
    index.built = built;
}

// A cursor standing on the record at offset (or before the first record for 0).
IniCursor cursor_at(BagBuffer* bag, std::uint32_t offset) {
    return IniCursor{bag, 0, offset};
}

// Indexes every record of the buffer; not built when memory runs out.
void build(RecordIndex& index, BagBuffer* bag, KeyOf key_of) {
    reset(index, true);
    try {
        IniCursor cursor;
        bag_cursor(&cursor, bag, nullptr);
        for (void* record = bag_next(&cursor); record; record = bag_next(&cursor)) {
            index.offsets.emplace(folded(key_of(record)), cursor.current);
            index.last = cursor.current;
        }
    } catch (const std::bad_alloc&) {
        reset(index, false);
    }
}

// The record of the name, the cursor standing on it; null when missing. Looks the name up in the
// index when it is built, else walks the records; changes nothing.
void* find_record(BagBuffer* bag, const RecordIndex* index, KeyOf key_of, const Name& name,
                  IniCursor* cursor) {
    if (index && index->built) {
        try {
            const auto found = index->offsets.find(folded(name));
            if (found == index->offsets.end())
                return nullptr;
            *cursor = cursor_at(bag, found->second);
            return bag_current(cursor);
        } catch (const std::bad_alloc&) {
            // No memory for the folded name: the walk below needs none.
        }
    }
    bag_cursor(cursor, bag, nullptr);
    for (void* record = bag_next(cursor); record; record = bag_next(cursor)) {
        if (same_name(name, key_of(record)))
            return record;
    }
    return nullptr;
}

// Takes the record just appended to the buffer into a built index. Appended records follow the
// last one, since the buffers never keep a gap (a removal compacts at once); should it lie
// elsewhere, the index is built again.
void index_appended(RecordIndex& index, BagBuffer* bag, KeyOf key_of, const Name& name) {
    if (!index.built)
        return;
    IniCursor cursor = cursor_at(bag, index.last);
    const void* record = bag_next(&cursor);
    if (record == nullptr || !same_name(name, key_of(record))) {
        build(index, bag, key_of);
        return;
    }
    try {
        index.offsets.emplace(folded(name), cursor.current);
        index.last = cursor.current;
    } catch (const std::bad_alloc&) {
        reset(index, false);
    }
}

// The index of the entries of the section record at offset; null when it could not be made.
RecordIndex* entry_index(IniHandle* ini, std::uint32_t section) {
    const auto found = ini->entryIndexes.find(section);
    return found == ini->entryIndexes.end() ? nullptr : &found->second;
}

// A section record and where it stands in the sections buffer.
struct Section {
    void* record = nullptr;
    std::uint32_t offset = 0;
};

// The named section; no record when missing.
Section find_section(IniHandle* ini, const Name& name) {
    IniCursor cursor;
    void* record = find_record(ini->sections, &ini->sectionIndex, section_key, name, &cursor);
    return record ? Section{record, cursor.current} : Section{};
}

// A section named by the caller; no record for a missing or blank name.
Section find_section(IniHandle* ini, const char* section) {
    return blank(section) ? Section{} : find_section(ini, make_name(section));
}

// The record of the key among the section's entries, the cursor standing on it; null when
// missing.
void* find_entry(IniHandle* ini, const Section& section, const Name& key, IniCursor* cursor) {
    return find_record(section_head(section.record).entries, entry_index(ini, section.offset),
                       entry_key, key, cursor);
}

// The record of a key named by the caller in the section; null for a missing or blank key.
void* find_entry(IniHandle* ini, const Section& section, const char* key, IniCursor* cursor) {
    return blank(key) ? nullptr : find_entry(ini, section, make_name(key), cursor);
}

// The section, its record appended (without entries) when missing; no record, with -1, when it
// cannot be stored.
Section ensure_section(IniHandle* ini, const Name& name) {
    Section found = find_section(ini, name);
    if (found.record)
        return found;
    const size_t size = sizeof(SectionHead) + static_cast<size_t>(name.length);
    std::unique_ptr<char[]> record(static_cast<size_t>(name.length) <= kMaxSectionName
                                       ? new (std::nothrow) char[size]
                                       : nullptr);
    if (record) {
        const SectionHead head{nullptr, name.hash, name.length};
        std::memcpy(record.get(), &head, sizeof head);
        std::memcpy(record.get() + sizeof head, name.text, static_cast<size_t>(name.length));
        ini->sections = bag_add(ini->sections, record.get(), static_cast<int>(size));
        if (ini->sections) {
            index_appended(ini->sectionIndex, ini->sections, section_key, name);
            found = find_section(ini, name);
            try {
                // The new section has no entries yet: their index is built and empty.
                if (found.record)
                    ini->entryIndexes[found.offset].built = true;
            } catch (const std::bad_alloc&) {
                // Without an index the section's entries are walked.
            }
        } else {
            // A buffer that cannot grow is lost with its records; the ini then starts a new one.
            reset(ini->sectionIndex, true);
            ini->entryIndexes.clear();
        }
    }
    if (found.record == nullptr)
        set_error(-1);
    return found;
}

// Appends an entry record (head and text) to the section; false (-1) when memory runs out.
bool append_entry(IniHandle* ini, const Section& section, const void* record, size_t size) {
    BagBuffer* entries =
        bag_add(section_head(section.record).entries, record, static_cast<int>(size));
    set_section_entries(section.record, entries);
    RecordIndex* index = entry_index(ini, section.offset);
    if (entries == nullptr) {
        // The entries are lost with their buffer.
        if (index)
            reset(*index, true);
        set_error(-1);
        return false;
    }
    if (index)
        index_appended(*index, entries, entry_key, entry_key(record));
    return true;
}

// Removes the cursor's entry of the section and closes the gap, so that later entries go to the
// end. The later entries move: the section's index is built again.
void remove_entry(IniHandle* ini, const Section& section, IniCursor* cursor) {
    bag_delete_current(cursor);
    bag_compact(cursor->buffer);
    if (RecordIndex* index = entry_index(ini, section.offset))
        build(*index, cursor->buffer, entry_key);
}

// The path of the handle: trimmed, with ".ini" appended to a name without extension that does
// not end in a dot. False when it is longer than the system takes.
bool make_path(const char* given, std::string& path) {
    std::string name = given;
    trim(name.data(), name.data());
    name.resize(std::strlen(name.c_str()));
    if (*file_ext(name.c_str()) == '\0' && name.back() != '.')
        name += ".ini";
    if (name.size() > kMaxPath)
        return false;
    path = name;
    return true;
}

bool has_line_break(const char* text, size_t length) {
    return std::memchr(text, '\n', length) != nullptr || std::memchr(text, '\r', length) != nullptr;
}

// Why a text would not read back from the file as it was put, or null when it would: a line
// break starts a line of its own, a "]" ends a section name early, and a key with "=" or
// beginning with "[" reads as another key or as a section header.
const char* unwritable_section(const char* section) {
    if (has_line_break(section, std::strlen(section)) || std::strchr(section, ']'))
        return "section name with a line break or \"]\"";
    return nullptr;
}

const char* unwritable_entry(const Name& key, const char* value, size_t value_length) {
    const size_t key_length = static_cast<size_t>(key.length);
    if (has_line_break(key.text, key_length) || std::memchr(key.text, '=', key_length) ||
        key.text[0] == '[')
        return "key with a line break or \"=\", or beginning with \"[\",";
    if (has_line_break(value, value_length))
        return "value with a line break";
    return nullptr;
}

// One line of the file: a section header changes the current section, an entry is put.
void load_line(IniHandle* ini, char* line, std::string& section) {
    trim(line, line);
    if (line[0] == '\0' || line[0] == ';' || line[0] == '#' || line[0] == '=')
        return;
    if (line[0] == '[') {
        section.assign(line + 1, std::strcspn(line + 1, "]"));
        return;
    }
    char* equals = std::strchr(line, '=');
    if (equals == nullptr)
        return;
    *equals = '\0';
    ini_put(ini, section.c_str(), line, equals + 1, -1);
}

void free_sections(IniHandle* ini) {
    IniCursor cursor;
    bag_cursor(&cursor, ini->sections, nullptr);
    for (void* record = bag_next(&cursor); record; record = bag_next(&cursor))
        bag_free(section_head(record).entries);
    bag_free(ini->sections);
    ini->sections = nullptr;
}

// The file's text: per section an empty line and "[name]", then one line per entry.
std::string file_text(IniHandle* ini) {
    std::string text;
    IniCursor sections;
    bag_cursor(&sections, ini->sections, nullptr);
    for (void* section = bag_next(&sections); section; section = bag_next(&sections)) {
        text.append("\n[").append(section_name(section)).append("]\n");
        IniCursor entries;
        bag_cursor(&entries, section_head(section).entries, nullptr);
        for (void* entry = bag_next(&entries); entry; entry = bag_next(&entries))
            text.append(entry_text(entry)).append("\n");
    }
    return text;
}

int merge(IniHandle* destination, IniHandle* source, bool replace) {
    if (!valid(destination) || !valid(source))
        return t_error;
    if (destination->flags & kReadOnly)
        return set_error(2005);
    set_error(0);
    if (destination == source)
        return 0;
    IniCursor sections;
    bag_cursor(&sections, source->sections, nullptr);
    for (void* from = bag_next(&sections); from; from = bag_next(&sections)) {
        const Section to = ensure_section(destination, section_key(from));
        if (to.record == nullptr)
            return t_error;
        IniCursor entries;
        bag_cursor(&entries, section_head(from).entries, nullptr);
        for (void* entry = bag_next(&entries); entry; entry = bag_next(&entries)) {
            IniCursor at;
            if (find_entry(destination, to, entry_key(entry), &at)) {
                if (!replace)
                    continue;
                remove_entry(destination, to, &at);
            }
            if (!append_entry(destination, to, entry, entry_size(entry)))
                return t_error;
            destination->flags |= kModified;
        }
    }
    return 0;
}

// An ini without sections for the file at the path; null with the error set.
std::unique_ptr<IniHandle> empty_ini(const char* path, int readonly) {
    set_error(0);
    if (blank(path)) {
        set_error(2000);
        return nullptr;
    }
    std::unique_ptr<IniHandle> ini(new (std::nothrow) IniHandle{});
    if (ini && !make_path(path, ini->path)) {
        set_error(2010);
        return nullptr;
    }
    if (ini)
        ini->sections = bag_new(64);
    if (!ini || !ini->sections) {
        set_error(-1);
        return nullptr;
    }
    reset(ini->sectionIndex, true);
    std::memcpy(ini->tag, kTag, 4);
    ini->flags = readonly ? kReadOnly : 0;
    return ini;
}

} // namespace

IniHandle* ini_new(const char* path) {
    std::unique_ptr<IniHandle> ini = empty_ini(path, 0);
    if (ini)
        ini->flags |= kModified;
    return ini.release();
}

IniHandle* ini_open(const char* path, int readonly) {
    std::unique_ptr<IniHandle> ini = empty_ini(path, readonly);
    if (!ini)
        return nullptr;
    // Without waiting: a pipe or a device is no ini file and reads as none.
    const int fd = platform::os::OpenFileToRead(ini->path.c_str());
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0) {
        if (fd >= 0)
            close(fd);
        else if (errno == ENOENT)
            ini->read = ReadFileIdentity{};
        set_error(2010);
        return ini.release();
    }
    ini->read = ReadFileIdentity::Of(status);
    std::string section;
    std::string line;
    try {
        std::string text;
        char buffer[65536];
        ssize_t got;
        while ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
            if (got > 0)
                text.append(buffer, static_cast<size_t>(got));
        for (size_t at = 0; at < text.size();) {
            const size_t end = std::min(text.find('\n', at), text.size());
            line.assign(text, at, end - at);
            load_line(ini.get(), line.data(), section);
            at = end + 1;
        }
    } catch (const std::bad_alloc&) {
        // A text too long for memory ends the load; what was read stays.
        set_error(-1);
    }
    close(fd);
    ini->flags &= ~kModified;
    return ini.release();
}

int ini_close(IniHandle* ini, int write) {
    if (!valid(ini))
        return t_error;
    int result = set_error(0);
    if (write && (ini->flags & kModified) && !(ini->flags & kReadOnly))
        result = ini_write(ini);
    free_sections(ini);
    std::memset(ini->tag, 0, 4);
    delete ini;
    return result;
}

int ini_write(IniHandle* ini) {
    if (!valid(ini))
        return t_error;
    if (ini->flags & kReadOnly)
        return set_error(2005);
    try {
        // Under the file's lock (platform/os/file_lock.h), and only over the file it was read
        // from: a file another writer changed since is kept, and the write refused.
        platform::os::FileLock lock;
        if (lock.Lock(platform::os::DiskPath(ini->path.c_str())) != 0)
            return set_error(2010);
        const ReadFileIdentity now =
            lock.Exists() ? ReadFileIdentity::Of(lock.File()) : ReadFileIdentity{};
        if (ini->read && !(*ini->read == now)) {
            errplog(2010, "ini_write(\"%s\"): the file was changed since it was read; it is kept",
                    ini->path.c_str());
            return set_error(2010);
        }
        platform::os::ReplacingFile file;
        file.WithLock(lock);
        struct stat written {};
        if (file.Open(ini->path.c_str()) != 0 || file.Write(file_text(ini)) != 0 ||
            fstat(file.Descriptor(), &written) != 0 || file.Commit() != 0)
            return set_error(2010);
        ini->read = ReadFileIdentity::Of(written);
    } catch (const std::bad_alloc&) {
        return set_error(-1);
    }
    ini->flags &= ~kModified;
    return set_error(0);
}

int ini_check(IniHandle* ini) {
    if (!valid(ini))
        return 0;
    set_error(0);
    return 1;
}

const char* ini_path(IniHandle* ini) {
    return valid(ini) ? ini->path.c_str() : "";
}

int ini_setreadonly(IniHandle* ini, int readonly) {
    if (!valid(ini))
        return t_error;
    if (readonly)
        ini->flags |= kReadOnly;
    else
        ini->flags &= ~kReadOnly;
    return set_error(0);
}

int ini_lasterror() {
    return t_error;
}

const char* ini_get(IniHandle* ini, const char* section, const char* key) {
    if (!valid(ini))
        return nullptr;
    const Section found = find_section(ini, section);
    if (found.record == nullptr) {
        set_error(2003);
        return nullptr;
    }
    IniCursor cursor;
    void* entry = find_entry(ini, found, key, &cursor);
    if (entry == nullptr) {
        set_error(2004);
        return nullptr;
    }
    set_error(0);
    return entry_value(entry);
}

int ini_put(IniHandle* ini, const char* section, const char* key, const char* value, int n) {
    if (!valid(ini))
        return t_error;
    if (blank(section))
        return set_error(2003);
    const bool has_key = !blank(key);
    if (value == nullptr)
        value = "";
    const size_t value_length = n < 0 ? std::strlen(value) : strnlen(value, static_cast<size_t>(n));
    const Name name = trimmed_key(has_key ? key : "");
    // Refused before anything changes, so that the file can never be made to hold other lines.
    const char* reason = unwritable_section(section);
    if (reason == nullptr && has_key)
        reason = unwritable_entry(name, value, value_length);
    if (reason != nullptr) {
        // The texts themselves stay out of the log, which they would break into lines as well.
        errplog(kUnwritable, "ini_put(\"%s\"): a %s is refused; nothing is set", ini->path.c_str(),
                reason);
        return set_error(kUnwritable);
    }
    const Section record = ensure_section(ini, make_name(section));
    if (record.record == nullptr)
        return t_error;
    if (!has_key)
        return set_error(2004);

    // The record: head, trimmed key, "=", value (the buffer's text mode adds the NUL).
    const size_t key_length = static_cast<size_t>(name.length);
    const size_t size = sizeof(EntryHead) + key_length + 1 + value_length;
    std::unique_ptr<char[]> entry(new (std::nothrow) char[size]);
    if (!entry)
        return set_error(-1);
    const EntryHead head{name.length, name.hash};
    char* text = entry.get() + sizeof head;
    std::memcpy(entry.get(), &head, sizeof head);
    std::memcpy(text, name.text, key_length);
    text[key_length] = '=';
    std::memcpy(text + key_length + 1, value, value_length);

    set_error(0);
    IniCursor cursor;
    if (find_entry(ini, record, {text, name.length, name.hash}, &cursor)) {
        // The new record takes the old one's place.
        BagBuffer* entries = bag_insert_before(&cursor, entry.get(), static_cast<int>(size));
        if (entries == nullptr)
            return set_error(-1);
        set_section_entries(record.record, entries);
        remove_entry(ini, record, &cursor);
    } else if (!append_entry(ini, record, entry.get(), size)) {
        return t_error;
    }
    ini->flags |= kModified;
    return 0;
}

int ini_delete(IniHandle* ini, const char* section, const char* key) {
    if (!valid(ini))
        return t_error;
    const Section found = find_section(ini, section);
    if (found.record == nullptr)
        return set_error(2003);
    IniCursor cursor;
    if (find_entry(ini, found, key, &cursor) == nullptr)
        return set_error(2004);
    remove_entry(ini, found, &cursor);
    ini->flags |= kModified;
    return set_error(0);
}

const char* ini_firstsection(IniHandle* ini, IniCursor* cursor) {
    bag_cursor(cursor, is_ini(ini) ? ini->sections : nullptr, nullptr);
    return section_name(bag_next(cursor));
}

const char* ini_nextsection(IniCursor* cursor) {
    return section_name(bag_next(cursor));
}

const char* ini_cursection(IniCursor* cursor) {
    return section_name(bag_current(cursor));
}

const char* ini_firstentry(IniHandle* ini, IniCursor* cursor, const char* section) {
    const Section found = is_ini(ini) ? find_section(ini, section) : Section{};
    bag_cursor(cursor, found.record ? section_head(found.record).entries : nullptr, nullptr);
    return entry_text(bag_next(cursor));
}

const char* ini_nextentry(IniCursor* cursor) {
    return entry_text(bag_next(cursor));
}

const char* ini_curentry(IniCursor* cursor) {
    return entry_text(bag_current(cursor));
}

const char* ini_curvalue(IniCursor* cursor) {
    const void* record = bag_current(cursor);
    return record ? entry_value(record) : nullptr;
}

int ini_mergekeep(IniHandle* destination, IniHandle* source) {
    return merge(destination, source, false);
}

int ini_mergereplace(IniHandle* destination, IniHandle* source) {
    return merge(destination, source, true);
}
