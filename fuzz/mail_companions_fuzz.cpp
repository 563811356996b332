// The mail program's text table of dropped messages: the first byte gives the message count
// (0 to 255), the rest is the text. Either no layout fits or every message gets its values, each
// no longer than the text, and every escaped value stays one line that reads back as the value.
#include "dataobjects/mail_companions.h"
#include "dataobjects/vantrel_folder.h"
#include "script/subst_scan.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The value is a part of the text, and its escaped form is one line whose only markers are the
// escapes, which read back give the value.
void CheckValue(const std::string& value, const std::string& text) {
    if (value.size() > text.size())
        std::abort();
    std::string escaped = subst_escape_markers(value);
    CVantrelFolder::EscapeLineBreaks(escaped);
    std::string back;
    for (size_t at = 0; at < escaped.size();) {
        if (escaped.compare(at, 5, "@(\\n)") == 0) {
            back += '\n';
            at += 5;
        } else if (escaped.compare(at, 4, "@(\\x") == 0 && at + 6 < escaped.size() &&
                   escaped[at + 6] == ')') {
            // A blank or control character the value ends with, by its two hexadecimal digits.
            back += static_cast<char>(std::stoi(escaped.substr(at + 4, 2), nullptr, 16));
            at += 7;
        } else if (escaped.compare(at, 2, "#(") == 0 && at + 3 < escaped.size() &&
                   escaped[at + 3] == ')' && std::strchr("$#@", escaped[at + 2]) != nullptr) {
            back += escaped[at + 2];
            at += 4;
        } else {
            const char c = escaped[at++];
            if (c == '$' || c == '#' || c == '@' || c == '\n')
                std::abort();
            back += c;
        }
    }
    if (back != value)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int count = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<dataobjects::MailCompanion> companions =
        dataobjects::ReadMailCompanions(text, count);
    if (!companions.empty() && companions.size() != static_cast<size_t>(count))
        std::abort();
    for (const dataobjects::MailCompanion& c : companions) {
        CheckValue(c.from, text);
        CheckValue(c.subject, text);
        CheckValue(c.date, text);
        CheckValue(c.note, text);
    }
    return 0;
}
