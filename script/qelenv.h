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

    // The reader lock held for a run of references, so that a pass over a text that meets many
    // takes it once. The holder's thread must not change the environment while it stands.
    class ReadHold {
    public:
        explicit ReadHold(const QELENV& environment) : m_guard(environment.lock()) {}

    private:
        multiple_reader_guard m_guard;
    };
    // expandRef for a caller that holds the reader lock.
    const char* expandRef(std::string& out, const char* p, const ReadHold& held) const;

private:
    struct Expansion;
    class ParenMatcher;
    // text holds length characters and ends with a NUL.
    void expandText(Expansion& state, const char* text, std::size_t length, std::string& out) const;
    const char* expandRefIn(Expansion& state, ParenMatcher& parens, const char* p,
                            std::string& out) const;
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
