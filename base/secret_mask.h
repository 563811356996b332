#pragma once
// Texts that the log lines written on a thread must not show: while a ScopedSecret holds a text,
// errplog writes each of its occurrences on that thread as "***". Public functions and their
// traces run on their session's thread, so the texts are kept per thread; no lock.

#include <string>

class ScopedSecret {
public:
    // Holds the text (an empty text holds nothing) until the destructor.
    explicit ScopedSecret(std::string text);
    ~ScopedSecret();
    ScopedSecret(const ScopedSecret&) = delete;
    ScopedSecret& operator=(const ScopedSecret&) = delete;

private:
    std::string m_text;
};

// The text with every occurrence of a text held on this thread replaced by "***"; the longest
// held texts are replaced first.
std::string MaskSecrets(std::string text);
