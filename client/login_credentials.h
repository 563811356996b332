#pragma once
// The user name and the password of the console client's login: the name from --user,
// VANTREL_USER, the process's account (with --auto) or the terminal; the password from the first
// line of standard input (--password-stdin), the terminal without echo, or VANTREL_PASSWORD, or
// the login marker with --auto. A login token in VANTREL_AUTOLOGIN logs in with an empty
// password, one in VANTREL_RESTART with the login marker; neither asks for a password.
// VANTREL_PASSWORD and the two tokens are taken out of the process environment in every case, so
// that the session's copy of the environment never holds them.

#include "client/client_options.h"
#include "client/secret_text.h"

#include <memory>
#include <string>

struct LoginCredentials {
    std::string user;                     // code page 1252
    std::unique_ptr<SecretBstr> password; // the password, the login marker or empty
    SecretText autologinToken;            // VANTREL_AUTOLOGIN, sent as "-autologin=<token>"
    SecretText restartToken;              // VANTREL_RESTART, sent as "-restart=<token>"
};

// Fills credentials: kExitDone, or the status of the failure it told (no user name or password
// source, input ended, a password or token too long).
int GatherCredentials(const ClientOptions& options, LoginCredentials& credentials);

// A password line: without echo at a terminal, with the prompt; else the next line of standard
// input. kExitDone, or the failure it told, naming what was asked for: the usage failure of an
// ended input, and of a line too long unless it is a new password, which is then refused
// (kExitPasswordRefused) and not changed.
int ReadPasswordLine(const char* prompt, const char* what, SecretText& out,
                     bool newPassword = false);
