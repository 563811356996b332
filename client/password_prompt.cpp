/*
 * Reads single lines from standard input with unbuffered one-byte reads, and takes secrets out of
 * the environment. ReadHiddenLine wraps ReadSecretLine in a change of terminal settings, which it
 * shares with the signal handler through SetTerminalToRestore. Secrets go straight into the
 * caller's SecretText and pass through no std::string.
 */
#include "client/password_prompt.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace {

// One byte of standard input: false at its end or on a read error.
bool ReadByte(char& c) {
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got == 1)
            return true;
        // A signal whose handler returns is no end of input, so the read is repeated.
        if (got < 0 && errno == EINTR)
            continue;
        return false;
    }
}

void Prompt(const char* prompt) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
}

} // namespace

LineResult ReadSecretLine(SecretText& out) {
    char c = 0;
    bool any = false;
    bool tooLong = false;
    // A line that is too long is still consumed to its end, or its rest would be taken as the next
    // answer.
    while (ReadByte(c) && c != '\n') {
        any = true;
        tooLong = !out.Append(c) || tooLong;
    }
    // A bare line end is an empty line (kRead), not the end of input.
    any = any || c == '\n';
    if (!out.Empty() && out.View().back() == '\r')
        out.DropLast();
    if (tooLong)
        return LineResult::kTooLong;
    return any ? LineResult::kRead : LineResult::kEnd;
}

LineResult ReadHiddenLine(const char* prompt, SecretText& out) {
    Prompt(prompt);
    termios saved = {};
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        // Registered before the echo goes off, so that a signal arriving in between finds the
        // settings to restore.
        SetTerminalToRestore(&saved);
        termios hidden = saved;
        hidden.c_lflag &= static_cast<tcflag_t>(~ECHO);
        // ECHONL still shows the line end, which moves the cursor on although nothing typed
        // appears. TCSAFLUSH below also discards input typed before the echo was off.
        hidden.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    const LineResult result = ReadSecretLine(out);
    if (terminal) {
        // Restored first and unregistered second, leaving no moment when a signal would end the
        // program with the echo off; the pointer must be cleared before saved goes out of scope.
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        SetTerminalToRestore(nullptr);
    }
    return result;
}

std::optional<std::string> ReadVisibleLine(const char* prompt) {
    Prompt(prompt);
    std::string line;
    char c = 0;
    bool any = false;
    while (ReadByte(c)) {
        any = true;
        if (c == '\n')
            break;
        line += c;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (!any)
        return std::nullopt;
    return line;
}

bool TakeSecretVariable(const char* name, SecretText& out) {
    char* value = std::getenv(name);
    if (value == nullptr)
        return false;
    bool fits = true;
    // Copying stops at the first character that does not fit, but the wipe and the removal below
    // still cover the whole value.
    for (const char* p = value; *p != '\0' && fits; ++p)
        fits = out.Append(*p);
    // The text of the process environment itself, not a copy, is wiped before its removal.
    const std::size_t length = std::strlen(value);
    volatile char* text = value;
    for (std::size_t i = 0; i < length; ++i)
        text[i] = '\0';
    unsetenv(name);
    return fits;
}
