#pragma once
// Lines the console client reads from its standard input, byte by byte so that no buffer keeps
// more than was read: visible lines (the user name) and secret lines, which at a terminal are
// read with the echo switched off; the echo comes back on every way out, a terminating signal
// included (see secret_text.h). A trailing carriage return is dropped.

#include "client/secret_text.h"

#include <optional>
#include <string>

enum class LineResult { kRead, kEnd, kTooLong };

// One line of standard input into out; kEnd when the input ended before any byte of it.
LineResult ReadSecretLine(SecretText& out);
// At a terminal: the prompt on standard error, then one line read without echo.
LineResult ReadHiddenLine(const char* prompt, SecretText& out);
// The prompt on standard error, then one line of standard input; none at its end.
std::optional<std::string> ReadVisibleLine(const char* prompt);
// The value of the environment variable into out, then wiped from the process environment and
// removed, so that nothing the process starts or reports carries it: false when it is not set
// or too long.
bool TakeSecretVariable(const char* name, SecretText& out);
