// The session's message boxes through the client's callback.
#include "session/vantrel_user.h"

#include "platform/com/com_bstr.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Message-box types: task-modal with a stop or an information icon.
constexpr LONG kErrorBoxType = 0x2010;
constexpr LONG kInfoBoxType = 0x2040;
// Room of a formatted message: 8191 characters and the terminating zero.
constexpr size_t kMessageRoom = 8192;

std::string FormatMessage(const char* format, va_list args) {
    char buffer[kMessageRoom];
    const int written = std::vsnprintf(buffer, sizeof buffer, format ? format : "", args);
    return written < 0 ? std::string() : std::string(buffer);
}

} // namespace

LONG CVANTRELUser::UIMessageBox(const char* message, const char* title, LONG type) {
    if (!m_userInteraction)
        return -1;
    try {
        const CComBSTR messageText(std::string_view(message ? message : ""));
        const CComBSTR titleText(std::string_view(title ? title : ""));
        LONG button = -1;
        m_userInteraction->MessageBox(messageText, titleText, type, &button);
        return button;
    } catch (...) {
        return -1;
    }
}

void CVANTRELUser::ShowMessage(const std::string& text, LONG type) {
    UIMessageBox(text.c_str(), GetProductInfo(0).c_str(), type);
}

void CVANTRELUser::ErrorMessageF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatMessage(format, args);
    va_end(args);
    ShowMessage(text, kErrorBoxType);
}

void CVANTRELUser::InfoMessageF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatMessage(format, args);
    va_end(args);
    ShowMessage(text, kInfoBoxType);
}
