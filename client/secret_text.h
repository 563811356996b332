#pragma once
// Secrets of the console client (typed passwords and their wide copies): each lives in a buffer
// of its own that is wiped when its holder goes. While any exists, the client's handlers of
// SIGINT, SIGTERM, SIGHUP and SIGQUIT wipe them all and give the terminal its saved settings back
// before the signal ends the program. Holders are neither copied nor moved (no stray copies).

#include "platform/com/bstr.h"

#include <cstddef>
#include <string_view>

struct termios;

// Installs the signal handlers; once, at start, before the first secret.
void InstallSecretGuards();
// Terminal settings the handlers restore when a signal comes (null: none); the caller keeps
// them alive while set.
void SetTerminalToRestore(const termios* settings);

class SecretText {
public:
    static constexpr std::size_t kCapacity = 1024;

    SecretText();
    ~SecretText();
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    // Appends one byte: false, changing nothing, when the text is full.
    bool Append(char c);
    // Wipes and drops the last byte; the text must not be empty.
    void DropLast() { m_data[--m_size] = '\0'; }
    std::string_view View() const { return {m_data, m_size}; }
    bool Empty() const { return m_size == 0; }

private:
    char* m_data;
    std::size_t m_size = 0;
};

// A BSTR of a secret's text (UTF-8, a byte that is none read as U+FFFD), wiped when freed.
class SecretBstr {
public:
    explicit SecretBstr(std::string_view utf8);
    // A copy of a wide text (the login marker), wiped when freed.
    explicit SecretBstr(const char16_t* wide);
    ~SecretBstr();
    SecretBstr(const SecretBstr&) = delete;
    SecretBstr& operator=(const SecretBstr&) = delete;

    operator BSTR() const { return m_str; }

private:
    void Register();
    BSTR m_str = nullptr;
};
