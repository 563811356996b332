#include "functions/shell/shell_notfound.h"

#include "interfaces/session.h"

#include <string>

std::atomic<int> ShellCommandNotFound{0};

namespace {

constexpr const char* kMessageId = "VTL4557";
constexpr const char* kDefaultMessage = "%s: Befehl oder Datei nicht gefunden !";

// The message text with the command in place of its "%s": the text comes from the dictionary,
// which is no format that may read further arguments.
std::string Message(const std::string& text, const char* command) {
    std::string message;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == '%')) {
            message += text[i + 1] == 's' ? command : "%";
            ++i;
        } else {
            message += text[i];
        }
    }
    return message;
}

} // namespace

void shell_notfound(ISession* session, const char* command) {
    if (session != nullptr) {
        std::string text = session->GetUtexText(kMessageId);
        if (text.empty() || text == kMessageId)
            text = kDefaultMessage;
        session->ErrorMessageF("%s", Message(text, command != nullptr ? command : "").c_str());
    }
    ShellCommandNotFound = 1;
}
