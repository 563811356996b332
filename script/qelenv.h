#pragma once
// The session's environment dictionary: an EnvDic with the test level and the dollar expansion of
// texts ("$NAME", "$(NAME:fmt-default)", "$(\n)", "$((text) n :fmt)"). Expansion holds the reader
// lock for one text; problems are logged (4713, each kind once per text), never thrown. Any thread.

#include "script/env_dic.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

class QELENV : public EnvDic {
public:
    QELENV() = default;

    // Executes one environment statement, expanded first when it holds the marker: 0 when it
    // took effect, 1 otherwise (blank, comment, refused). "_QEL_TEST_=n" sets the test level.
    int exec(const char* statement);
    // exec with the quotes of a value in one pair of matching quotes removed first; -1 for a
    // blank statement.
    int execUnquoted(const char* statement);
    // Executes every non-blank line of the stream (trailing blanks dropped); 0.
    int execFile(FILE* stream);
    int GetTestLevel() const { return m_testLevel.load(); }
    // The character that introduces references: '$'.
    char marker() const { return m_marker; }

    // The text with every reference expanded; "$$" gives "$". Empty for an empty text.
    std::string expand(const char* text) const;
    // Expands the one reference that starts at p (the character after the marker) and appends
    // what it produces to out; returns the position behind the reference.
    const char* expandRef(std::string& out, const char* p) const;
    // expand into destination; 0.
    int expandTo(std::string& destination, const char* text) const;
    // expandRef into destination, which holds only what the reference produced.
    const char* expandRefTo(std::string& destination, const char* p) const;

    // A reader's copies of values and its hold of the reader lock (script/env_read_cache.h).
    class ReadCache;
    // expandRef for a caller that expands many references with one cache: simple references
    // ($NAME, $(NAME)) are read from the cache while the dictionary keeps its generation; the
    // others, and names the cache does not hold yet, under the reader lock, which the cache then
    // holds until it is released.
    const char* expandRef(std::string& out, const char* p, ReadCache& cache) const;

private:
    struct Expansion;
    class ParenMatcher;
    // text holds length characters and ends with a NUL.
    void expandText(Expansion& state, const char* text, std::size_t length, std::string& out) const;
    const char* expandRefIn(Expansion& state, ParenMatcher& parens, const char* p,
                            std::string& out) const;
    // expandRef with the reader lock held.
    const char* expandRefHeld(std::string& out, const char* p) const;
    const char* bareName(Expansion& state, const char* afterMarker, const char* name,
                         std::string& out) const;
    const char* nameForm(Expansion& state, const char* open, const char* inner, const char* end,
                         std::uint32_t hash, const char* close, std::string& out) const;
    const char* reexpand(Expansion& state, ParenMatcher& parens, const char* open,
                         std::string& out) const;
    void appendValue(Expansion& state, const char* name, std::size_t length, std::uint32_t hash,
                     std::string& out) const;

    std::atomic<int> m_testLevel{0};
    const char m_marker = '$';
};
