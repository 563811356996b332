// subst_ALLG: recognising a keyword call, the keyword table, the escapes, the format letters and
// the name case of the results, and the keywords answered from the clock, the fixed tables, the
// registry and drawing files.
#include "script/subst_allg.h"

#include "base/date_text.h"
#include "base/error_log.h"
#include "base/text_compare.h"
#include "base/text_scan.h"
#include "script/drawing_file_type.h"
#include "script/format_letters.h"
#include "script/locale_dates.h"
#include "script/module_option.h"
#include "script/subst_allg_call.h"
#include "script/subst_func_list.h"
#include "script/system_parameters.h"
#include "script/vtl_db_wd.h"

#include <cstring>
#include <ctime>
#include <iterator>
#include <string_view>

namespace {

// Of a call text the error line shows at most this many characters.
constexpr int kShownCallText = 60;

using Action = SubstResult (*)(AllgCall&, int);

struct Keyword {
    std::string_view text;
    Action action;
    int parameter;
    bool nameCase; // a folder or procedure name that follows the system's name case
};

SubstResult declined(AllgCall&, int) {
    return SubstResult::declined();
}

// A text of the system-parameter table; none carries a value, so these calls decline.
SubstResult system_parameter(AllgCall&, int index) {
    const char* text = getsyspar(index);
    if (text == nullptr || *text == '\0')
        return SubstResult::declined();
    return SubstResult::replaced(text);
}

SubstResult sign(AllgCall&, int character) {
    return SubstResult::replaced(std::string(1, static_cast<char>(character)));
}

// Today as "YYYYMMDD", or in the locale's long form of 10 characters or its short one of 8.
SubstResult date(AllgCall&, int width) {
    char stamp[16];
    if (*timestamp_now(stamp) == '\0')
        return SubstResult::replaced("");
    stamp[8] = '\0';
    if (width == 10)
        return SubstResult::replaced(fmt_date10(stamp));
    if (width == 8)
        return SubstResult::replaced(fmt_date8(stamp));
    return SubstResult::replaced(stamp);
}

// The time of day as "hh:mm:ss" or "hh:mm", or as "hhmmss" with the hour padded with a blank.
SubstResult time_of_day(AllgCall&, int width) {
    const std::time_t now = std::time(nullptr);
    char text[16];
    if (width == 0)
        return SubstResult::replaced(timeofday_fmt(text, now));
    char stamp[16];
    timestamp_fmt(stamp, now);
    if (stamp[0] == '\0')
        return SubstResult::replaced("");
    if (width == 8)
        fmt_hhmmss(text, stamp + 8);
    else
        fmt_hhmm(text, stamp + 8);
    return SubstResult::replaced(std::string(text, static_cast<std::size_t>(width)));
}

SubstResult operating_system(AllgCall&, int) {
    return SubstResult::replaced("PLXWIN32");
}

// Keywords of features this system no longer has: the call vanishes with a line in the log.
SubstResult unsupported(AllgCall& call, int) {
    std::string_view keyword = call.keyword;
    const std::string message = "#(" + std::string(keyword) +
                                (keyword.ends_with(':') ? "...)" : ")") + " not supported any more";
    call.fail(message.c_str());
    return SubstResult::removed();
}

SubstResult drawing_file_type(AllgCall& call, int) {
    call.formatAt = nullptr;
    if (call.close == nullptr)
        return SubstResult::declined();
    const std::optional<std::string> path = call.substitute(call.textTo(call.after));
    return SubstResult::replaced(getFileType(path ? path->c_str() : ""));
}

// "MODULOPTION": the name after blanks and one colon, up to the end, a colon or a closing
// parenthesis; its end counts as the keyword's end for the format.
SubstResult module_option(AllgCall& call, int) {
    constexpr std::size_t kMaxName = 767;
    const char* name = skipspace(call.after);
    if (*name == ':')
        name = skipspace(name + 1);
    const char* end = name;
    while (*end != '\0' && *end != ':' && *end != ')' &&
           static_cast<std::size_t>(end - name) < kMaxName)
        ++end;
    call.formatAt = end;
    std::string module(name, end);
    trim(module.data(), module.c_str());
    module.resize(std::strlen(module.c_str()));
    return SubstResult::replaced(getModuleOption(module.c_str()));
}

// In the order of the search: the first keyword that begins the call wins ("SYSDATE10" before
// "SYSDATE", "INI:" before "I:", "selectioninfo" before "selection").
constexpr Keyword kKeywords[] = {
    {"SYSPAUSR", system_parameter, 1, false},
    {"SYSUSR", system_parameter, 4, false},
    {"SYSPADBP", system_parameter, 3, false},
    {"SYSPADB", system_parameter, 0, false},
    {"SYSPAHLP", system_parameter, 2, false},
    {"WRECINFO", system_parameter, 6, false},
    {"DBNAME", allg_folder_name, 0, true},
    {"DBPATH", declined, 0, true},
    {"DBFINAME", declined, 0, true},
    {"DBEXT", declined, 0, true},
    {"DBPNAME", allg_procedure_name, 0, true},
    {"#", sign, '#', false},
    {"$", sign, '$', false},
    {"@", sign, '@', false},
    {"SYSDATE10", date, 10, false},
    {"SYSDATE8", date, 8, false},
    {"SYSDATE", date, 0, false},
    {"SYSTIME8", time_of_day, 8, false},
    {"SYSTIME5", time_of_day, 5, false},
    {"SYSTIME", time_of_day, 0, false},
    {"SYSVTLSS", declined, 0, false},
    {"DBQNAME", allg_procedure_name, 0, true},
    {"DBQPATH", allg_procedure_directory, 0, true},
    {"DBQFINAME", allg_procedure_file_name, 0, true},
    {"DBQEXT", allg_procedure_extension, 0, true},
    {"DBRECNO", declined, 0, false},
    {"DBSIZE", declined, 0, false},
    {"VTLOS", operating_system, 0, false},
    {"INI:", allg_ini, kIniReports | kIniColon, false},
    {"DBINI:", allg_ini, kIniFromFolder | kIniReports | kIniColon, false},
    {"VW:", unsupported, 0, false},
    {"I:", allg_ini, kIniColon, false},
    {"DBI:", allg_ini, kIniFromFolder | kIniColon, false},
    {"FILETYPE:", drawing_file_type, 0, false},
    {"MSKNAME", allg_view_name, 0, false},
    {"DTYNAME", unsupported, 0, false},
    {"MNUNAME", unsupported, 0, false},
    {"TBXNAME", unsupported, 0, false},
    {"VTLFLAGS", unsupported, 0, false},
    {"subst", allg_variable, 0, false},
    {"selectioninfo", allg_selection_info, 0, false},
    {"TOPARCHIVE", declined, 0, false},
    {"DBView", allg_db_view, 0, false},
    {"semname", declined, 0, false},
    {"numsele", allg_shown_count, 0, false},
    {"numdisp", allg_shown_count, 0, false},
    {"nummark", allg_marked_count, 0, false},
    {"MODULOPTION", module_option, 0, false},
    {"YRQSFKT:", allg_stored_procedure, 0, false},
    {"Tx:", allg_text_id, 0, false},
    {"statusdesc:", allg_status_name, 0, false},
    {"selection", allg_selection_count, 0, false},
    {"INI ", allg_ini, kIniReports, false},
    {"DBINI ", allg_ini, kIniFromFolder | kIniReports, false},
    {"I ", allg_ini, 0, false},
    {"DBI ", allg_ini, kIniFromFolder, false},
    {"INI\t", allg_ini, kIniReports, false},
    {"DBINI\t", allg_ini, kIniFromFolder | kIniReports, false},
    {"I\t", allg_ini, 0, false},
    {"DBI\t", allg_ini, kIniFromFolder, false},
};
static_assert(std::size(kKeywords) == 60);

// The first keyword the text begins with (case counts), or null.
const Keyword* find_keyword(const char* text) {
    for (const Keyword& keyword : kKeywords) {
        if (keyword.text[0] == *text &&
            std::strncmp(text, keyword.text.data(), keyword.text.size()) == 0)
            return &keyword;
    }
    return nullptr;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The character of the escape letter at p (before the closing parenthesis): an empty text for
// the byte 0, none for a letter outside the list.
std::optional<std::string> escape(const char* p, const char* close) {
    char value = 0;
    switch (p < close ? *p : '\0') {
    case 'a':
        value = '\a';
        break;
    case 'b':
        value = '\b';
        break;
    case 'f':
        value = '\f';
        break;
    case 'n':
        value = '\n';
        break;
    case 'r':
        value = '\r';
        break;
    case 't':
        value = '\t';
        break;
    case 'v':
        value = '\v';
        break;
    case 'x': {
        int byte = 0;
        for (const char* digit = p + 1; digit < close && digit < p + 3; ++digit) {
            const int v = hex_digit(*digit);
            if (v < 0)
                break;
            byte = byte * 16 + v;
        }
        value = static_cast<char>(byte);
        break;
    }
    default:
        return std::nullopt;
    }
    return value == 0 ? std::string() : std::string(1, value);
}

// Folder and procedure names in the case the system-parameter table names.
void apply_name_case(std::string& name) {
    const int nameCase = getsysparint(kSysParNameCase);
    if (nameCase == 1)
        strlwr_oem_n(name.data(), static_cast<unsigned>(name.size()));
    else if (nameCase == 2)
        strupr_oem_n(name.data(), static_cast<unsigned>(name.size()));
}

} // namespace

std::string AllgCall::textTo(const char* p) const {
    return close != nullptr ? std::string(p, close) : std::string(p);
}

std::optional<std::string> AllgCall::substitute(const std::string& text) const {
    if (list == nullptr)
        return std::nullopt;
    return list->Substitute(context, text.c_str());
}

void AllgCall::fail(const char* message) const {
    subst_ALLG::keywordError(4719, keyword, message, start);
}

SubstResult subst_ALLG::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    if (text == nullptr || empty(text))
        return SubstResult::declined();
    const bool parenthesised = *text == '(';
    const char* start = parenthesised ? skipspace(text + 1) : text;
    const Keyword* keyword = find_keyword(start);
    const char* close = parenthesised && (keyword != nullptr || *start == '\\')
                            ? find_closing(text, '(', ')')
                            : nullptr;
    if (keyword == nullptr) {
        const std::optional<std::string> character =
            close != nullptr ? escape(start + 1, close) : std::nullopt;
        if (!character)
            return SubstResult::declined();
        if (consumed != nullptr)
            *consumed = static_cast<int>(close - text + 1);
        return SubstResult::replaced(*character);
    }

    const char* after = start + keyword->text.size();
    AllgCall call{getList(), getUser(), context, as_vtl_db_wd(context), keyword->text.data(), start,
                  after,     close,     after};
    SubstResult result = keyword->action(call, keyword->parameter);
    if (result.outcome == SubstResult::Outcome::Declined)
        return result;
    if (result.outcome == SubstResult::Outcome::Replaced) {
        const bool formatted = close != nullptr && call.formatAt != nullptr &&
                               call.formatAt < close && *call.formatAt == ':';
        if (formatted)
            fmt_apply(result.text, std::string(call.formatAt + 1, close).c_str());
        else if (context != nullptr && keyword->nameCase)
            apply_name_case(result.text);
    }
    if (consumed != nullptr)
        *consumed = static_cast<int>(close != nullptr ? close - text + 1 : after - text);
    return result;
}

void subst_ALLG::keywordError(int code, const char* keyword, const char* message,
                              const char* callText) {
    const char* text = callText != nullptr ? callText : "";
    const std::size_t length = strnlen(text, kShownCallText + 1);
    const int shown = static_cast<int>(length > kShownCallText ? kShownCallText : length);
    errplog(code, "#(%s...): %s \"%*.*s%s\"", keyword,
            message != nullptr && *message != '\0' ? message : "Error !", shown, shown, text,
            length > kShownCallText ? "..." : "");
}

void subst_ALLG::errRecursive(const char* keyword, const char* callText) {
    keywordError(4719, keyword, "recursive use not allowed! ", callText);
}

void subst_ALLG::errParenthesis(const char* keyword, const char* callText) {
    keywordError(4719, keyword, "Parenthesis () neccesary or not balanced! ", callText);
}
