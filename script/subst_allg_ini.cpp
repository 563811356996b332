// subst_ALLG's ini and configuration values: "INI:CONNECT:COMMANDTIMEOUT" reads the attribute
// COMMANDTIMEOUT of the configured type CONNECT, else the key of that section of the session's
// ini file; "DBINI:TITLE" the attribute of the context's folder type, else the key of the
// folder's section. The value found is substituted again, at most ten calls deep on one thread.
#include "base/error_log.h"
#include "base/ini_file.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "interfaces/type_model.h"
#include "script/qel_token.h"
#include "script/subst_allg.h"
#include "script/subst_allg_call.h"
#include "script/vtl_db_wd.h"

#include <string_view>

namespace {

constexpr int kNestingLimit = 10;

// The ini calls running on this thread, one inside the other.
thread_local int t_nesting = 0;

class NestingLevel {
public:
    NestingLevel() { ++t_nesting; }
    ~NestingLevel() { --t_nesting; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
};

bool is_blank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// The key at the start of the text: leading blanks skipped, up to its first colon, closing
// parenthesis, blank or tab.
std::string key_of(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    return trimmed(text.substr(0, text.find_first_of(":) \t")));
}

// The colon that starts the format: the unsubstituted text after the keyword (one leading colon
// skipped) read as tokens, a parenthesised group as one; the colon token of that number, or null.
const char* format_colon(const AllgCall& call, int number) {
    const char* text = *call.after == ':' ? call.after + 1 : call.after;
    QEL_TOKEN tokens(text, static_cast<unsigned>(call.close - text), 0);
    int colons = 0;
    for (const char* token = tokens.current(); tokens.length() > 0; token = tokens.next()) {
        if (tokens.length() == 1 && *token == '(')
            tokens.matchBrackets('(', ')');
        else if (tokens.length() == 1 && *token == ':' && ++colons == number)
            return token;
    }
    return nullptr;
}

// The value substituted again; an empty value removes the call.
SubstResult found(const AllgCall& call, const std::string& value) {
    if (value.empty())
        return SubstResult::removed();
    std::optional<std::string> substituted = call.substitute(value);
    if (!substituted)
        return SubstResult::declined();
    return SubstResult::replaced(std::move(*substituted));
}

} // namespace

SubstResult allg_ini(AllgCall& call, int form) {
    const NestingLevel level;
    call.formatAt = nullptr;
    if (call.close == nullptr) {
        subst_ALLG::errParenthesis(call.keyword, call.start);
        return SubstResult::declined();
    }
    if (t_nesting > kNestingLimit) {
        subst_ALLG::errRecursive(call.keyword, call.start);
        return SubstResult::declined();
    }
    const bool fromFolder = (form & kIniFromFolder) != 0;
    if (fromFolder && call.wd == nullptr)
        return SubstResult::declined();
    const std::optional<std::string> argument = call.substitute(call.textTo(skipspace(call.after)));
    if (!argument) {
        call.fail("Out of Memory");
        return SubstResult::declined();
    }

    std::string_view rest = *argument;
    bool colonForm = (form & kIniColon) != 0;
    if (rest.starts_with(':')) {
        rest.remove_prefix(1);
        colonForm = true;
    }
    std::string section;
    if (fromFolder) {
        section = call.wd->getFolderName();
    } else {
        const std::size_t end = rest.find_first_of(colonForm ? ":" : ": \t");
        section = trimmed(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    const std::string key = key_of(rest);
    call.formatAt = format_colon(call, fromFolder || !(form & kIniColon) ? 1 : 2);

    ITypeModel* types = call.session != nullptr ? call.session->GetTypeModel() : nullptr;
    std::string value;
    if (types != nullptr && types->GetTypeSymbol(section.c_str(), key.c_str(), value))
        return found(call, value);
    IniFile* ini = call.session != nullptr ? call.session->GetIniFile() : nullptr;
    const char* entry = ini != nullptr ? ini->Get(section.c_str(), key.c_str()) : nullptr;
    if (entry != nullptr)
        return found(call, entry);
    if ((form & kIniReports) != 0) {
        if (fromFolder)
            errplog(4716, "Configuration, at Component \"%s\" Attribute \"%s\" not definied",
                    section.c_str(), key.c_str());
        else
            errplog(4715, "vantrel.ini:[%s]\"%s\" not definied", section.c_str(), key.c_str());
    }
    return SubstResult::declined();
}
