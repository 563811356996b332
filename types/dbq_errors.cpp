/*
 * Turns a loader code into one line of the error log. dbq_errortext finds the code's row in
 * kMessages, message_text picks the session's text or the built-in one, and the system error
 * number is added for the codes that reports_errno accepts.
 */
#include "types/dbq_loader.h"

#include "base/error_log.h"
#include "interfaces/session.h"

#include <cerrno>
#include <string>

namespace {

struct Message {
    int code;
    const char* ids[3]; // text ids tried in order; null ends the list
    const char* fallback;
};

// A row with fewer than three ids leaves the rest null, and {} leaves all of them null, so
// kDbqNoMemory and kDbqInternal go straight to their fallback.
constexpr Message kMessages[] = {
    {kDbqNoMemory, {}, "No Memory\n"},
    {kDbqInternal, {}, "Internal Error\n"},
    {kDbqOpenFailed, {"QELF210", "QELF211", "QELF212"}, "IO-Error\n"},
    {kDbqShortHead, {"QELF211", "QELF212"}, "IO-Error\n"},
    {kDbqShortBody, {"QELF212"}, "IO-Error\n"},
    {kDbqTooNew, {"QELF213"}, "neues Format\n"},
    {kDbqNoFile, {"QELF214"}, "keine Datei\n"},
    {kDbqBadSum, {"QELF215"}, "falsche Datei\n"},
    {kDbqBadCount, {"QELF215"}, "falsche Datei\n"},
    {kDbqBadOffset, {"QELF215"}, "falsche Datei\n"},
    {kDbqWrongFile, {"QELF216"}, "falsche Datei\n"},
};

// The first non-empty text of the message's ids, else its fallback.
std::string message_text(ISession* session, const Message& message) {
    if (session != nullptr) {
        for (const char* id : message.ids) {
            if (id == nullptr)
                break;
            std::string text = session->GetUtexText(id);
            if (!text.empty())
                return text;
        }
    }
    return message.fallback;
}

bool reports_errno(int code) {
    return code == kDbqNoFile || code == kDbqShortBody || code == kDbqShortHead ||
           code == kDbqOpenFailed;
}

} // namespace

void dbq_errortext(ISession* session, int code, const char* name) {
    // Taken before anything else, because the text lookup below may itself change errno.
    const int error = errno;
    for (const Message& message : kMessages) {
        if (message.code != code)
            continue;
        const std::string text = message_text(session, message);
        const char* shown = name != nullptr && code != kDbqNoMemory ? name : "";
        // For a short body (-5) with errno 2 the line starts "DBQ-5(2):"; with errno 0 it starts
        // "DBQ-5:".
        if (error != 0 && reports_errno(code))
            errplog(1, "DBQ%d(%d):%s %s", code, error, text.c_str(), shown);
        else
            errplog(1, "DBQ%d:%s %s", code, text.c_str(), shown);
        return;
    }
}
