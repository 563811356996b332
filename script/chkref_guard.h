#pragma once
// The guard of the reference check chkref against checks that reach themselves: the keys of the
// checks running on the calling thread (each thread has its own, so checks on other threads
// never count as recursion). A key is the record id and the three texts, cut below 256
// characters.

#include <string>

class ChkrefGuard {
public:
    // "%ld," with the record id, then the query, the condition and the otherwise text, each
    // appended only while the whole stays below kMaxKey characters.
    static std::string Key(long recordId, const char* query, const char* condition,
                           const char* otherwise);
    // Whether a check with the key runs on this thread.
    static bool Contains(const std::string& key);

    // Marks the key as running on this thread while the object lives.
    explicit ChkrefGuard(const std::string& key);
    ~ChkrefGuard();
    ChkrefGuard(const ChkrefGuard&) = delete;
    ChkrefGuard& operator=(const ChkrefGuard&) = delete;

    static constexpr std::size_t kMaxKey = 256;

private:
    bool m_pushed;
};
