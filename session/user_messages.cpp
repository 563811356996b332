// The session's message boxes through the client's callback, and the rule that an unattended
// session writes them to the error log instead of waiting for a person.
#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "platform/com/com_bstr.h"
#include "platform/com/message_box.h"
#include "session/application_role.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr LONG kErrorBoxType = MB_TASKMODAL | MB_ICONSTOP;
constexpr LONG kInfoBoxType = MB_TASKMODAL | MB_ICONINFORMATION;
constexpr int kErrorLogCode = 10010;
constexpr int kInfoLogCode = 10011;
// Room of a formatted message: 8191 characters and the terminating zero.
constexpr size_t kMessageRoom = 8192;

std::string FormatMessage(const char* format, va_list args) {
    char buffer[kMessageRoom];
    // vsnprintf cuts a longer text to the buffer and still ends it with a zero. It returns the
    // length the whole text would have had, so only a negative value means failure. A null format
    // gives an empty text.
    const int written = std::vsnprintf(buffer, sizeof buffer, format ? format : "", args);
    return written < 0 ? std::string() : std::string(buffer);
}

const char* Text(const char* text) {
    return text ? text : "";
}

} // namespace

bool CVANTRELUser::IsJobServerRunning() const {
    return m_applicationRole && m_applicationRole->IsJobServerRunning();
}

bool CVANTRELUser::IsReplicatorRole() const {
    return m_applicationRole && m_applicationRole->IsReplicator();
}

LONG CVANTRELUser::UIMessageBox(const char* message, const char* title, LONG type) {
    // These two roles are tested before the callback, so their sessions get -1 and a log line even
    // when a callback is set.
    if (IsJobServerRunning() || IsReplicatorRole()) {
        // This doesn't come back here: ErrorMessageF goes through ShowMessage, which tests the
        // same roles and writes to the log. Dropping that test there would make the two methods
        // call each other without end.
        ErrorMessageF("%s is running, no UI command MessageBox(%s, %s, %ld) available!",
                      IsJobServerRunning() ? "Jobserver" : "Replicator", Text(message), Text(title),
                      static_cast<long>(type));
        return -1;
    }
    if (!m_userInteraction)
        return -1;
    try {
        // Text must come first, because a string_view can't be built from a null pointer.
        const CComBSTR messageText(std::string_view(Text(message)));
        const CComBSTR titleText(std::string_view(Text(title)));
        // Starts at -1, so a callback that stores no button gives the same answer as a missing
        // one.
        LONG button = -1;
        m_userInteraction->MessageBox(messageText, titleText, type, &button);
        return button;
    } catch (...) {
        // A failed text conversion or a throwing callback also ends as -1, so callers have one
        // value for "no answer".
        return -1;
    }
}

void CVANTRELUser::ShowMessage(const std::string& text, LONG type, int logCode) {
    // m_restart counts only here; UIMessageBox called directly doesn't look at it.
    if (IsJobServerRunning() || IsReplicatorRole() || m_restart) {
        // The text is passed as an argument and not as the format, since it may contain percent
        // signs of its own.
        errplog(logCode, "%s", text.c_str());
        return;
    }
    UIMessageBox(text.c_str(), GetProductInfo(0).c_str(), type);
}

void CVANTRELUser::ErrorMessageF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatMessage(format, args);
    va_end(args);
    ShowMessage(text, kErrorBoxType, kErrorLogCode);
}

void CVANTRELUser::InfoMessageF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatMessage(format, args);
    va_end(args);
    ShowMessage(text, kInfoBoxType, kInfoLogCode);
}
