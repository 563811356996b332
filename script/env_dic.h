#pragma once
// Environment dictionaries: NAME=value variables (names without regard to case, flags exported and
// read-only) and the environment statements. Every operation takes the dictionary's named lock
// "_%d_VTL_ENV_DIC"; values are handed out as copies, so any thread may read while others set.
// Each store gives the dictionary a new generation, a number no other dictionary of the process
// has had, so that a reader may keep copies of values while the generation stays.

#include "base/swmrg.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One variable of a dictionary.
struct EnvOne {
    std::uint32_t sequence = 0; // the process-wide set counter at its last store; 0: cleared
    std::int32_t nameLength = 0;
    std::uint32_t allocated = 0; // room of the text's block: a later text shorter than this
                                 // keeps the stored name (and its case)
    std::uint32_t flags = 0;     // EnvDic::kExport, EnvDic::kReadonly
    std::string text;            // NAME=value
};

// One hash bucket: its variables in the order they were added, and beside them each one's name
// hash and name length in one word (0 for a cleared entry), so that a look-up scans a short
// compact array and compares a name only where both agree.
struct EnvSet {
    EnvSet() {
        entries.reserve(8);
        keys.reserve(8);
    }
    // The variable of the name of length characters with the given name hash; null when none.
    // Inline: the expansion looks a name up for every reference it meets.
    inline const EnvOne* find(const char* name, std::size_t length, std::uint32_t hash) const;

    std::vector<EnvOne> entries;
    std::vector<std::uint64_t> keys;
};

// Sorting of two EnvOne pointers (qsort style, arguments point at the pointers) by their whole
// texts with ASCII letters compared in lower case: "A=" sorts before "AB=", "A1=" before "A=".
int envone_icmp(const void* a, const void* b);

// The name hash: h = 2h + c over the characters of a name from h = 0, with ASCII letters taken
// in lower case. envname_hash_part is what one character adds, envname_hash_step one step.
inline std::uint32_t envname_hash_part(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + 32u : u;
}

inline std::uint32_t envname_hash_step(std::uint32_t h, std::uint32_t part) {
    return 2 * h + part;
}

// The key of a name in its bucket: its hash and its length.
inline std::uint64_t envname_key(std::uint32_t hash, std::size_t length) {
    return std::uint64_t{hash} << 32 | static_cast<std::uint32_t>(length);
}

// True when the length characters at a and b are the same name (ASCII letters in either case).
inline bool envname_equal(const char* a, const char* b, std::size_t length) {
    // Names are mostly written as they were set: eight bytes are compared at a time while they
    // agree, and the case is folded only from the first eight that differ.
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            break;
    }
    // The last up to seven characters of a longer name as one more word, ending at the name's end.
    if (i == length - length % 8 && length % 8 != 0 && length > 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a + length - 8, 8);
        std::memcpy(&y, b + length - 8, 8);
        if (x == y)
            return true;
    }
    for (; i < length; ++i)
        if (a[i] != b[i] && envname_hash_part(a[i]) != envname_hash_part(b[i]))
            return false;
    return true;
}

const EnvOne* EnvSet::find(const char* name, std::size_t length, std::uint32_t hash) const {
    if (length == 0 || length > INT32_MAX)
        return nullptr;
    const std::uint64_t key = envname_key(hash, length);
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key && envname_equal(entries[i].text.data(), name, length))
            return &entries[i];
    return nullptr;
}

// True when text is, after leading white space, a run of letters, digits, '_' or '-' followed by
// optional white space and '=' (or begins with '=').
bool isassignment(const char* text);

class EnvDic {
public:
    static constexpr std::uint32_t kExport = 1;
    static constexpr std::uint32_t kReadonly = 2;
    static constexpr int kBuckets = 37;

    EnvDic();
    virtual ~EnvDic();
    EnvDic(const EnvDic&) = delete;
    EnvDic& operator=(const EnvDic&) = delete;

    // The value of the variable named by the name part of name (up to '=' or a blank); none when
    // it is not set.
    std::optional<std::string> get(const char* name) const;
    // Stores NAME=value; the name is nameLength characters long (0: up to the first '=' or
    // blank). White space between name and '=' is dropped, a blank run without '=' becomes '='.
    // false when the variable is read-only (set only) or memory ran out.
    bool set(const char* text, int nameLength = 0);
    bool setForce(const char* text, int nameLength = 0);
    // The whole text NAME=value of a variable; none when it is not set.
    std::optional<std::string> findLocked(const char* name, int length = 0) const;
    // Flag changes of an existing variable; nothing when it is not set.
    void setExport(const char* name, int length = 0);
    void setReadonly(const char* name, int length = 0);
    void clearReadonly(const char* name, int length = 0);
    // 1 when the variable exists and has the flag, else 0.
    int isExport(const char* name, int length = 0) const;
    int isReadonly(const char* name, int length = 0) const;
    int count() const;
    // The generation: changes with every store (under the lock, before it is given back).
    std::uint64_t generation() const { return m_generation.load(std::memory_order_acquire); }

    // A process environment block: the selected NAME=value texts each ended by a NUL, and one
    // further NUL. Flag 1 takes all variables (else the exported ones); flag 2 orders them by
    // their last set, most recent first (else by envone_icmp). A malloc block the caller frees
    // (mem_free); null when nothing qualifies or memory runs out.
    char* getSortedBlock(int flags) const;
    // Copies of the texts of all exported variables, in bucket order.
    std::vector<std::string> getExportedArray() const;
    // Writes every variable, most recently set first, as a statement that reads it back
    // ("readonly export NAME=value"; CR and LF written as $(\r) and $(\n)), then the statistics.
    // Nothing for an empty dictionary or a null stream.
    void dump(FILE* stream) const;
    // dump with the value of each variable named in hidden (names compared as the dictionary
    // compares them) written as "<<<removed>>>"; the variables keep their values.
    void dump(FILE* stream, const std::vector<std::string_view>& hidden) const;
    void printStats(FILE* stream) const;

    // Executes one environment statement; the text of the variable it set or marked, none when
    // it was a comment, refused or not understood.
    std::optional<std::string> statement(const char* text);

    // Convenience forms: 1 for a blank text or name; put gives 0 stored, -1 refused; putLong
    // stores name=value in decimal (-3 out of memory); putReadonly overwrites a read-only
    // variable and marks it exported and read-only (0).
    int put(const char* text, int nameLength = 0);
    int putLong(const char* name, long value);
    int putReadonly(const char* text, int nameLength = 0);
    int setExportVar(const char* name, int length = 0);
    int setReadonlyVar(const char* name, int length = 0);
    int clearReadonlyVar(const char* name, int length = 0);
    // The value read with atol (getInt: held to the int range, see bounded_atoi), or def when the
    // variable is not set.
    long getLong(const char* name, long def) const;
    int getInt(const char* name, int def) const;
    // Sets and exports every NAME=value of a null-terminated array (the process environment);
    // USERID and LOGNAME become read-only too. Read-only variables are skipped.
    void importEnv(const char* const* environment);

protected:
    // For a caller that holds the reader lock (lock()): the variable of the name of length
    // characters, whose hash the caller made while reading it, as it stands in the table; valid
    // only until the lock is given back; null when it is not set.
    const EnvOne* lookup(const char* name, std::size_t length, std::uint32_t hash) const {
        countRead(m_reads);
        const EnvOne* entry = m_buckets[hash % kBuckets].find(name, length, hash);
        if (entry != nullptr)
            countRead(m_successfulReads);
        return entry;
    }
    // Counts a look-up made from copies of values: as lookup counts it.
    void countLookup(bool found) const {
        countRead(m_reads);
        if (found)
            countRead(m_successfulReads);
    }
    // The value of a variable: its text behind the name and '='.
    static std::string_view valueOf(const EnvOne& entry) {
        return std::string_view(entry.text).substr(static_cast<std::size_t>(entry.nameLength) + 1);
    }
    CSWMRG* lock() const { return &m_lock; }

private:
    // Read statistics are counted by concurrent readers without a locked instruction: a count may
    // get lost, but the counter is never torn.
    static void countRead(std::atomic<std::uint32_t>& counter) {
        counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    const EnvOne* find(const char* name, std::size_t length, std::uint32_t hash) const;
    EnvOne* find(const char* name, std::size_t length, std::uint32_t hash);
    bool store(const char* text, int nameLength, bool force, std::string* storedText);
    void changeFlags(const char* name, int length, std::uint32_t set, std::uint32_t clear);
    int hasFlag(const char* name, int length, std::uint32_t flag) const;

    std::array<EnvSet, kBuckets> m_buckets;
    mutable std::atomic<std::uint32_t> m_successfulReads{0};
    mutable std::atomic<std::uint32_t> m_reads{0};
    std::atomic<std::uint32_t> m_sets{0};
    std::atomic<std::uint64_t> m_generation;
    mutable CSWMRG m_lock;
};
