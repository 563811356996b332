/*
 * Tests or copies the given text one character at a time, except for upper case, which goes
 * through ANSI and back because base::ansi_upper works on a narrow string.
 */
#include "jobs/replication_texts.h"

#include "base/ansi_case.h"
#include "platform/com/code_page.h"

namespace jobs {

bool IsBlankText(std::u16string_view text) {
    for (const char16_t c : text)
        if (c > u' ')
            return false;
    return true;
}

std::u16string UpperText(std::u16string_view text) {
    std::string ansi = platform::com::WideToAnsi(text);
    base::ansi_upper(ansi);
    return platform::com::AnsiToWide(ansi);
}

std::u16string SqlTextLiteral(std::u16string_view text) {
    std::u16string literal = u"'";
    // A'B becomes 'A''B', so a quote in the text cannot end the literal early.
    for (const char16_t c : text) {
        literal += c;
        if (c == u'\'')
            literal += u'\'';
    }
    return literal + u"'";
}

} // namespace jobs
