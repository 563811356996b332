#pragma once
// The watchdog's alerts: the user names and the message taken from the session's environment,
// and one "write" process per user (found along the session's PATH) with the user name as its
// only argument and the message on its standard input, not waited for. Plain functions.

#include <string>
#include <vector>

struct ISession;

namespace jobs {

// The names of a blank-separated list; double quotes and parentheses hold a name together (the
// quotes themselves are dropped).
std::vector<std::string> SplitAlertNames(const std::string& list);
// Whether a name may be handed to the alert program: not empty, not beginning with "-" (it would
// be read as an option) and at most 255 characters.
bool IsAlertName(const std::string& name);
// The alert text: at most 256 characters, each double quote made a single quote.
std::string AlertText(const std::string& text);
// Sends the alert to every user of "$(JobServerAlertUser:-) $(JobServerAlertUsers:-)" with the
// text of "$(JobServerAlertInfo:-Jobserver locked!)"; repeated alerts carry the prefix
// "(Message Repeated) ". Each send, or its failure, is reported through report (one line each).
// The number of alert processes started.
int SendAlerts(ISession& session, bool repeated, void (*report)(void* owner, const char* line),
               void* owner);

} // namespace jobs
