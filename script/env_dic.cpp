/*
 * Keeps NAME=value texts in hash buckets under names that ignore case, each with flags and a
 * sequence number of its last store. Values are written through store, which finds or adds the
 * entry, brings its text into the form NAME=value and gives the dictionary a new generation
 * number. The lookups get and findLocked hash the name the same way and hand out copies made under
 * the reader lock, so a caller holds nothing that a later store could move. Statements, the put
 * functions and the environment import build on these and take the lock anew for each step.
 */
#include "script/env_dic.h"

#include "base/number_text.h"
#include "base/text_scan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <tuple>
#include <utility>

namespace {

// Orders all variables of the process by their last store.
std::atomic<std::uint32_t> g_setCounter{0};
// The generations of all dictionaries of the process.
std::atomic<std::uint64_t> g_generations{0};

bool is_white(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Folds ASCII letters only and ignores the locale; bytes above 127 stay as they are.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool is_identifier_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The name of a text ends at its first '=' or blank; a text that begins with one of them is a
// name of its whole length.
std::size_t name_length(const char* text, int given) {
    // A positive given length wins over any '=' or space inside it and is cut to the text's
    // length.
    const std::size_t length = std::strlen(text);
    if (given > 0)
        return std::min(length, static_cast<std::size_t>(given));
    const std::size_t end = std::strcspn(text, "= ");
    return end == 0 ? length : end;
}

// Takes the same steps as scan_name of the dollar expansion, so a hash made there leads to the
// bucket chosen here.
std::uint32_t name_hash(const char* name, std::size_t length) {
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < length; ++i)
        h = envname_hash_step(h, envname_hash_part(name[i]));
    return h;
}

bool equal_nocase(const char* a, std::size_t length, const char* word) {
    // The lengths are compared first, so that "set" does not match the beginning of a longer word.
    return std::strlen(word) == length && envname_equal(a, word, length);
}

// Makes the text behind the name begin with exactly one '=': white space between name and '='
// is dropped, a white-space run not followed by '=' becomes '=', and a missing '=' is put in.
void normalise(std::string& text, std::size_t nameLength) {
    if (nameLength < text.size() && text[nameLength] == '=')
        return;
    // With name length 1, "A  =1" has its run end at 3 and loses two blanks, giving "A=1"; "A 1"
    // also gives "A=1", and "A" gives "A=".
    std::size_t run = nameLength;
    while (run < text.size() && is_white(text[run]))
        ++run;
    if (run < text.size() && text[run] == '=')
        text.erase(nameLength, run - nameLength);
    else
        text.replace(nameLength, run - nameLength, 1, '=');
}

// The member's address makes the lock name differ between dictionaries that live in the process at
// the same time.
std::string lock_name(const void* member) {
    return "_" + std::to_string(reinterpret_cast<std::uintptr_t>(member)) + "_VTL_ENV_DIC";
}

// The next identifier (letters, digits, '_') after white space; p moves behind it.
std::pair<const char*, std::size_t> next_identifier(const char*& p) {
    while (is_white(*p))
        ++p;
    const char* start = p;
    while (is_identifier_char(*p))
        ++p;
    return {start, static_cast<std::size_t>(p - start)};
}

} // namespace

// Comparison for qsort over an array of EnvOne pointers, hence the double indirection. The whole
// texts are compared, '=' included: as '=' sorts behind the digits, "A1=x" comes before "A=x".
int envone_icmp(const void* a, const void* b) {
    const char* x = (*static_cast<const EnvOne* const*>(a))->text.c_str();
    const char* y = (*static_cast<const EnvOne* const*>(b))->text.c_str();
    for (;; ++x, ++y) {
        const int cx = static_cast<unsigned char>(lower(*x));
        const int cy = static_cast<unsigned char>(lower(*y));
        if (cx != cy || cx == 0)
            return cx - cy;
    }
}

// Accepts '-' in the name besides identifier characters, and white space before the '=': "A-B = 1"
// is an assignment, "export A=1" is not. Without a name, the '=' must come first after the leading
// space.
bool isassignment(const char* text) {
    if (text == nullptr)
        return false;
    const char* p = skipspace(text);
    const char* name = p;
    while (is_identifier_char(*p) || *p == '-')
        ++p;
    if (p == name)
        return *p == '=';
    while (is_white(*p))
        ++p;
    return *p == '=';
}

// The number comes from the process-wide counter, so a new dictionary does not start with a
// generation that another one has had.
EnvDic::EnvDic() : m_generation(++g_generations), m_lock(lock_name(&m_lock).c_str()) {}

EnvDic::~EnvDic() = default;

// The caller must hold the lock and keep it while using the pointer: a store into the same bucket
// may move its entries.
const EnvOne* EnvDic::find(const char* name, std::size_t length, std::uint32_t hash) const {
    return m_buckets[hash % kBuckets].find(name, length, hash);
}

EnvOne* EnvDic::find(const char* name, std::size_t length, std::uint32_t hash) {
    return const_cast<EnvOne*>(std::as_const(*this).find(name, length, hash));
}

// Gives the value alone, or nothing for an unknown name; a variable with an empty value gives an
// empty string.
std::optional<std::string> EnvDic::get(const char* name) const {
    if (name == nullptr)
        return std::nullopt;
    const std::size_t length = name_length(name, 0);
    const std::uint32_t hash = name_hash(name, length);
    // The copy is made under the lock: a writer may replace the text as soon as it is given back.
    multiple_reader_guard guard(lock());
    const EnvOne* entry = lookup(name, length, hash);
    if (entry == nullptr)
        return std::nullopt;
    return std::string(valueOf(*entry));
}

// Returns false for an empty text, a read-only variable without force, and lack of memory. On
// success storedText, if given, receives the normalised text while the writer lock is still held,
// so it is what this call stored and not a later writer's text.
bool EnvDic::store(const char* text, int nameLength, bool force, std::string* storedText) {
    m_sets.fetch_add(1, std::memory_order_relaxed);
    if (text == nullptr || *text == '\0')
        return false;
    const std::size_t length = name_length(text, nameLength);
    const std::uint32_t hash = name_hash(text, length);
    const std::size_t textLength = std::strlen(text);

    single_writer_guard guard(lock());
    // Raised before the text changes, and also when the store is then refused, so that a changed
    // text never stands under the old number.
    m_generation.store(++g_generations, std::memory_order_release);
    EnvOne* entry = find(text, length, hash);
    if (entry != nullptr && !force && (entry->flags & kReadonly))
        return false;
    EnvSet& bucket = m_buckets[hash % kBuckets];
    if (entry == nullptr) {
        std::vector<EnvOne>& entries = bucket.entries;
        try {
            // Room is made one entry early and in steps of 16: an empty bucket gets 16 places, and
            // the sixteenth entry raises that to at least 32.
            if (entries.size() + 1 >= entries.capacity())
                entries.reserve(entries.capacity() + 16);
            // Both have room before either grows, so they grow together.
            bucket.keys.reserve(entries.capacity());
            entries.emplace_back();
            bucket.keys.push_back(0);
        } catch (const std::bad_alloc&) {
            // Nothing has been added at this point: once both vectors have room, the two appends
            // need no new storage for their elements.
            return false;
        }
        entry = &entries.back();
    }
    // Keys and entries run in parallel, so the entry's position gives its key. A new entry's key
    // stays 0 until its text is in place.
    std::uint64_t& key = bucket.keys[static_cast<std::size_t>(entry - bucket.entries.data())];
    try {
        // After "Path=a" (6 characters, allocated 7), "PATH=b" fits and leaves "Path=b". "PATH=bc"
        // has 7 characters, does not fit and replaces the whole text, name spelling included.
        if (textLength < entry->allocated) {
            // Fits the existing block: only the value is copied, the stored name stays.
            entry->text.replace(length, std::string::npos, text + length);
        } else {
            entry->text.assign(text, textLength);
            entry->allocated = static_cast<std::uint32_t>(textLength + 1);
        }
        entry->nameLength = static_cast<std::int32_t>(length);
        // The key is set only after the text, since lookups go by it to find the name.
        key = envname_key(hash, length);
        normalise(entry->text, length);
        if (storedText != nullptr)
            *storedText = entry->text;
    } catch (const std::bad_alloc&) {
        *entry = EnvOne{};
        // The text may be half changed, so the variable is given up whole, with its old value and
        // flags. The slot itself stays, because removing it would shift the entries and keys
        // behind it.
        key = 0;
        return false;
    }
    entry->sequence = ++g_setCounter;
    return true;
}

bool EnvDic::set(const char* text, int nameLength) {
    return store(text, nameLength, false, nullptr);
}

bool EnvDic::setForce(const char* text, int nameLength) {
    return store(text, nameLength, true, nullptr);
}

// Gives the whole text, name and '=' included, where get gives the value alone.
std::optional<std::string> EnvDic::findLocked(const char* name, int length) const {
    if (name == nullptr)
        return std::nullopt;
    const std::size_t n = name_length(name, length);
    multiple_reader_guard guard(lock());
    const EnvOne* entry = find(name, n, name_hash(name, n));
    if (entry == nullptr)
        return std::nullopt;
    return entry->text;
}

// Bits are set before others are cleared, so a bit in both masks ends up cleared. An unknown name
// is ignored, and the generation stays because no text changes.
void EnvDic::changeFlags(const char* name, int length, std::uint32_t set, std::uint32_t clear) {
    if (name == nullptr)
        return;
    const std::size_t n = name_length(name, length);
    single_writer_guard guard(lock());
    if (EnvOne* entry = find(name, n, name_hash(name, n)))
        entry->flags = (entry->flags | set) & ~clear;
}

void EnvDic::setExport(const char* name, int length) {
    changeFlags(name, length, kExport, 0);
}

// From then on set refuses the variable, while setForce still replaces its value.
void EnvDic::setReadonly(const char* name, int length) {
    changeFlags(name, length, kReadonly, 0);
}

void EnvDic::clearReadonly(const char* name, int length) {
    changeFlags(name, length, 0, kReadonly);
}

// An unknown name gives 0, just like a flag that is not set.
int EnvDic::hasFlag(const char* name, int length, std::uint32_t flag) const {
    if (name == nullptr)
        return 0;
    const std::size_t n = name_length(name, length);
    multiple_reader_guard guard(lock());
    const EnvOne* entry = find(name, n, name_hash(name, n));
    return entry != nullptr && (entry->flags & flag) ? 1 : 0;
}

int EnvDic::isExport(const char* name, int length) const {
    return hasFlag(name, length, kExport);
}

int EnvDic::isReadonly(const char* name, int length) const {
    return hasFlag(name, length, kReadonly);
}

// Slots without a name, as a failed store leaves them, are not counted; the other listings skip
// them too.
int EnvDic::count() const {
    multiple_reader_guard guard(lock());
    int n = 0;
    for (const EnvSet& bucket : m_buckets)
        for (const EnvOne& entry : bucket.entries)
            if (entry.nameLength > 0)
                ++n;
    return n;
}

// Bit 1 of flags takes all variables instead of the exported ones; bit 2 sorts by latest store
// first instead of by name. The block comes from malloc and the caller must release it with free.
// Null means that nothing was selected or that memory ran out.
char* EnvDic::getSortedBlock(int flags) const {
    multiple_reader_guard guard(lock());
    std::vector<const EnvOne*> selected;
    // One byte for the NUL that closes the list: "A=1" and "B=2" need 1 + 4 + 4 = 9 bytes.
    std::size_t size = 1;
    for (const EnvSet& bucket : m_buckets)
        for (const EnvOne& entry : bucket.entries)
            if (entry.nameLength > 0 && ((flags & 1) || (entry.flags & kExport))) {
                selected.push_back(&entry);
                size += entry.text.size() + 1;
            }
    if (selected.empty())
        return nullptr;
    if (flags & 2)
        std::sort(selected.begin(), selected.end(),
                  [](const EnvOne* a, const EnvOne* b) { return a->sequence > b->sequence; });
    else
        std::qsort(selected.data(), selected.size(), sizeof(const EnvOne*), envone_icmp);
    char* block = static_cast<char*>(std::malloc(size));
    if (block == nullptr)
        return nullptr;
    char* p = block;
    for (const EnvOne* entry : selected) {
        std::memcpy(p, entry->text.c_str(), entry->text.size() + 1);
        p += entry->text.size() + 1;
    }
    *p = '\0';
    return block;
}

// The texts come in bucket order, unsorted.
std::vector<std::string> EnvDic::getExportedArray() const {
    multiple_reader_guard guard(lock());
    std::vector<std::string> texts;
    for (const EnvSet& bucket : m_buckets)
        for (const EnvOne& entry : bucket.entries)
            if (entry.nameLength > 0 && (entry.flags & kExport))
                texts.push_back(entry.text);
    return texts;
}

void EnvDic::dump(FILE* stream) const {
    dump(stream, {});
}

void EnvDic::dump(FILE* stream, const std::vector<std::string_view>& hidden) const {
    if (stream == nullptr)
        return;
    // The entries are copied so that the lock is not held while a slow stream is written. It must
    // also be free before printStats, whose count takes it again.
    std::vector<EnvOne> entries;
    {
        multiple_reader_guard guard(lock());
        for (const EnvSet& bucket : m_buckets)
            for (const EnvOne& entry : bucket.entries)
                if (entry.nameLength > 0)
                    entries.push_back(entry);
    }
    if (entries.empty())
        return;
    std::sort(entries.begin(), entries.end(),
              [](const EnvOne& a, const EnvOne& b) { return a.sequence > b.sequence; });
    for (const EnvOne& entry : entries) {
        if (entry.flags & kReadonly)
            std::fputs("readonly ", stream);
        if (entry.flags & kExport)
            std::fputs("export ", stream);
        const auto nameLength = static_cast<std::size_t>(entry.nameLength);
        const bool hide = std::any_of(hidden.begin(), hidden.end(), [&](std::string_view name) {
            return name.size() == nameLength &&
                   envname_equal(entry.text.data(), name.data(), nameLength);
        });
        if (hide) {
            std::fprintf(stream, "%.*s=<<<removed>>>\n", entry.nameLength, entry.text.c_str());
            continue;
        }
        // CR and LF as the expansion escapes, so that the line reads back as one statement.
        for (char c : entry.text) {
            if (c == '\r')
                std::fputs("$(\\r)", stream);
            else if (c == '\n')
                std::fputs("$(\\n)", stream);
            else
                std::fputc(c, stream);
        }
        std::fputc('\n', stream);
    }
    printStats(stream);
}

// The counters are read one after another without a common lock, so the figures may differ
// slightly while other threads work.
void EnvDic::printStats(FILE* stream) const {
    if (stream == nullptr)
        return;
    std::fprintf(stream, "# numkey: %d\n# numset: %d\n# numget: %d (successful: %d) \n", count(),
                 static_cast<int>(m_sets.load()), static_cast<int>(m_reads.load()),
                 static_cast<int>(m_successfulReads.load()));
}

// Reads "set NAME...", or any run of readonly, export, save and ignorecase followed by a name,
// then '=' and a value or the end of the text. The keywords cannot be names here: in "export=1" no
// identifier follows the keyword, so nothing is stored. Returns the variable's text, or nothing
// when no variable was stored or found.
std::optional<std::string> EnvDic::statement(const char* text) {
    if (text == nullptr)
        return std::nullopt;
    const char* p = text;
    bool exporting = false;
    bool readonly = false;
    auto [word, length] = next_identifier(p);
    if (equal_nocase(word, length, "set")) {
        exporting = true;
        std::tie(word, length) = next_identifier(p);
    } else {
        for (;;) {
            if (equal_nocase(word, length, "readonly"))
                readonly = true;
            else if (equal_nocase(word, length, "export"))
                exporting = true;
            else if (!equal_nocase(word, length, "save") &&
                     !equal_nocase(word, length, "ignorecase"))
                break;
            // At the end of the text the next word is empty, matches no keyword and so ends the
            // loop.
            std::tie(word, length) = next_identifier(p);
        }
    }
    // Comments ('#', ';') and anything else that starts no identifier have no name.
    if (length == 0)
        return std::nullopt;
    while (is_white(*p))
        ++p;
    std::optional<std::string> result;
    // A bare name only makes sense behind a keyword: "export A" marks a variable that already
    // exists and does not create one.
    if (*p == '\0') {
        if (!readonly && !exporting)
            return std::nullopt;
        result = findLocked(word, static_cast<int>(length));
    } else if (*p == '=') {
        std::string stored;
        // The word points into the statement, so the store sees everything up to its end: "export
        // A = 1" stores "A= 1", the blank behind the '=' belonging to the value.
        if (store(word, static_cast<int>(length), false, &stored))
            result = std::move(stored);
    }
    if (!result)
        return std::nullopt;
    // The flags come after the store, which would otherwise refuse the variable that "readonly
    // A=1" has just protected.
    if (readonly)
        setReadonly(word, static_cast<int>(length));
    if (exporting)
        setExport(word, static_cast<int>(length));
    return result;
}

// 0 when stored, 1 when there is no text to store, -1 when the store was refused or memory ran
// out.
int EnvDic::put(const char* text, int nameLength) {
    if (empty(text))
        return 1;
    return set(text, nameLength) ? 0 : -1;
}

// The name must hold no space or '=', because the joined text is split again at the first of them.
// -3 tells that the text could not be built, other results are those of put.
int EnvDic::putLong(const char* name, long value) {
    if (empty(name))
        return 1;
    try {
        return put((std::string(name) + "=" + std::to_string(value)).c_str());
    } catch (const std::bad_alloc&) {
        return -3;
    }
}

// Replaces the value even of a variable that is already read-only, then marks it exported and
// read-only. The result is 0 in every case.
int EnvDic::putReadonly(const char* text, int nameLength) {
    if (text == nullptr)
        return 0;
    // The given length counts only when '=' stands there.
    const bool lengthFits = nameLength > 0 &&
                            static_cast<std::size_t>(nameLength) < std::strlen(text) &&
                            text[nameLength] == '=';
    // For "AB=1" a given length of 2 is kept, while 3 points at the '1' and becomes 0, which makes
    // name_length look for the '=' itself.
    const int length = lengthFits ? nameLength : 0;
    setForce(text, length);
    changeFlags(text, length, kExport | kReadonly, 0);
    return 0;
}

int EnvDic::setExportVar(const char* name, int length) {
    if (empty(name))
        return 1;
    setExport(name, length);
    return 0;
}

int EnvDic::setReadonlyVar(const char* name, int length) {
    if (empty(name))
        return 1;
    setReadonly(name, length);
    return 0;
}

int EnvDic::clearReadonlyVar(const char* name, int length) {
    if (empty(name))
        return 1;
    clearReadonly(name, length);
    return 0;
}

// The default stands in for a missing variable only; a value that does not begin with a number
// gives 0.
long EnvDic::getLong(const char* name, long def) const {
    const std::optional<std::string> value = get(name);
    return value ? std::atol(value->c_str()) : def;
}

int EnvDic::getInt(const char* name, int def) const {
    const std::optional<std::string> value = get(name);
    return value ? bounded_atoi(value->c_str()) : def;
}

// Takes a list of NAME=value texts that ends with a null pointer. Variables already read-only keep
// their values, so importing again does not overwrite them.
void EnvDic::importEnv(const char* const* environment) {
    if (environment == nullptr)
        return;
    for (const char* const* p = environment; *p != nullptr; ++p) {
        const char* text = *p;
        // The store would refuse a read-only variable too, but only after counting the attempt and
        // raising the generation.
        if (*text == '\0' || isReadonly(text))
            continue;
        if (!set(text))
            continue;
        setExport(text);
        const std::size_t length = name_length(text, 0);
        // These two are locked once their first value is in, so later imports and plain sets leave
        // them alone.
        if (equal_nocase(text, length, "USERID") || equal_nocase(text, length, "LOGNAME"))
            setReadonly(text);
    }
}
